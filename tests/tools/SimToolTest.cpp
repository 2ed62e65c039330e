// Tests of tankflow-sim as a program: its outputs equal the core run directly for
// the same frames and keys, bad arguments exit with code 2 and one line, and a
// write that fails half-way leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KeyState.h"
#include "KeyboardFeatures.h"
#include "Random15.h"
#include "ScratchFolder.h"
#include "SimProcess.h"
#include "Simulation.h"
#include "VtkXmlReader.h"

namespace {

bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The demo's frame on the process's grid and tracer, keys from a plain set of
// (letter, frame) pairs: the core as the tool must run it.
class DirectRun {
public:
    explicit DirectRun(std::set<std::pair<char, int>> keys) : keys(std::move(keys))
    {
        previousKeyBits = 0;
        inflowEnabled = horizontalWallEnabled = verticalWallEnabled = sphereEnabled = false;
        random15 = Random15{};
        EXPECT_TRUE(fluidFlow.Create());
        EXPECT_TRUE(particleAdvection.Create(fluidFlow));
    }
    ~DirectRun()
    {
        for (char letter : {'Z', 'X', 'C', 'V', 'B'})
            SetKeyStateDown(letter, false);
        particleAdvection.Release();
        fluidFlow.Release();
    }

    void RunTo(int framesDone)
    {
        for (; frame < framesDone; ++frame) {
            for (char letter : {'Z', 'X', 'C', 'V', 'B'})
                SetKeyStateDown(letter, keys.count({letter, frame}) != 0);
            ApplyKeyboardFeatures();
            fluidFlow.Step();
            particleAdvection.Advance();
        }
    }

private:
    std::set<std::pair<char, int>> keys;
    int frame = 0;
};

VtkXmlFile ReadVtk(const std::string& path)
{
    VtkXmlFile file;
    std::string error;
    EXPECT_TRUE(ReadVtkXml(ReadWholeFile(path), file, error)) << path << ": " << error;
    return file;
}

std::string ArrayOf(const VtkXmlFile& file, const char* name)
{
    const XmlElement* array = file.root.Find("DataArray", name);
    EXPECT_NE(array, nullptr) << name;
    std::string error;
    return array == nullptr ? std::string{} : AppendedArrayBytes(file, *array, error);
}

void ExpectFieldOfCore(const std::string& path, int framesDone)
{
    const VtkXmlFile file = ReadVtk(path);
    const std::vector<float> density = LittleEndianFloats(ArrayOf(file, "density"));
    const std::vector<float> velocity = LittleEndianFloats(ArrayOf(file, "velocity"));
    const std::string kind = ArrayOf(file, "kind");
    ASSERT_EQ(density.size(), std::size_t(FluidFlow::CellCount)) << path;
    ASSERT_EQ(velocity.size(), 3u * FluidFlow::CellCount) << path;
    ASSERT_EQ(kind.size(), std::size_t(FluidFlow::CellCount)) << path;
    for (int i = 0; i < FluidFlow::CellCount; ++i) {
        const VelocityEntry& v = fluidFlow.velocityField[i];
        ASSERT_TRUE(SameBits(density[i], fluidFlow.densityField[i])) << path << " frames " << framesDone << " cell " << i;
        ASSERT_TRUE(SameBits(velocity[3 * i], v.x) && SameBits(velocity[3 * i + 1], v.y) &&
                    SameBits(velocity[3 * i + 2], v.z)) << path << " cell " << i;
        ASSERT_EQ(kind[i], static_cast<char>(fluidFlow.currentCells[i].kind)) << path << " cell " << i;
    }
}

void ExpectCsvOfCore(const std::string& path)
{
    std::istringstream csv(ReadWholeFile(path));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    std::uint32_t i = 0;
    for (; std::getline(csv, line); ++i) {
        ASSERT_LT(i, particleAdvection.count);
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream fields(line);
        std::string index, coordinate[6], color;
        fields >> index;
        for (std::string& c : coordinate) fields >> c;
        fields >> color;
        const ParticlePosition& p = particleAdvection.positions[i];
        const ParticlePosition& q = particleAdvection.previousPositions[i];
        const float expected[] = {p.x, p.y, p.z, q.x, q.y, q.z};
        for (int k = 0; k < 6; ++k) {
            float value = 0;
            std::from_chars(coordinate[k].data(), coordinate[k].data() + coordinate[k].size(), value);
            ASSERT_TRUE(SameBits(value, expected[k])) << "particle " << i << ": " << line;
        }
        ASSERT_EQ(std::stoul(color, nullptr, 16), particleAdvection.colors[i]) << "particle " << i;
    }
    EXPECT_EQ(i, particleAdvection.count);
}

// Every key, held and pressed again, a reset and obstacles on and off.
constexpr const char* Script = "X@0,C@2,C@3,V@5,B@8,Z@15,X@16,B@20,B@22,V@23";
const std::set<std::pair<char, int>> ScriptKeys = {
    {'X', 0}, {'C', 2}, {'C', 3}, {'V', 5}, {'B', 8}, {'Z', 15}, {'X', 16}, {'B', 20}, {'B', 22}, {'V', 23},
};

TEST(SimToolTest, SeriesAndCsvEqualTheCoreRunDirectly)
{
    ScratchFolder folder;
    const SimResult result = RunSim({"--frames", "25", "--every", "10", "--keys", Script, "--vtk",
                                     folder / "flow.vti", "--particles", folder / "tracers.csv"},
                                    folder.path);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");  // no terminal, no progress line
    EXPECT_NE(result.out.find("frames         25\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("non-finite     0 values\n"), std::string::npos) << result.out;
    EXPECT_EQ(folder.Entries(), (std::set<std::string>{"flow.pvd", "flow_000000.vti", "flow_000001.vti",
                                                       "flow_000002.vti", "tracers.csv"}));

    DirectRun core(ScriptKeys);
    const std::pair<const char*, int> images[] = {{"flow_000000.vti", 10}, {"flow_000001.vti", 20}, {"flow_000002.vti", 25}};
    for (const auto& [name, framesDone] : images) {
        core.RunTo(framesDone);
        ExpectFieldOfCore(folder / name, framesDone);
    }
    ExpectCsvOfCore(folder / "tracers.csv");
    EXPECT_TRUE(horizontalWallEnabled && !verticalWallEnabled && sphereEnabled && !inflowEnabled);
}

TEST(SimToolTest, FieldAndPolyDataEqualTheCoreRunDirectly)
{
    ScratchFolder folder;
    const SimResult result = RunSim({"--frames=6", "--keys=B@0,Z@4", "--quiet", "--vtk", folder / "flow.vti",
                                     "--particles", folder / "tracers.vtp"},
                                    folder.path);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    DirectRun core({{'B', 0}, {'Z', 4}});
    core.RunTo(6);
    ExpectFieldOfCore(folder / "flow.vti", 6);
    const VtkXmlFile file = ReadVtk(folder / "tracers.vtp");
    const std::vector<float> points = LittleEndianFloats(ArrayOf(file, "Points"));
    const std::vector<float> previous = LittleEndianFloats(ArrayOf(file, "previous_position"));
    const std::string color = ArrayOf(file, "color");
    ASSERT_EQ(points.size(), 3u * particleAdvection.count);
    ASSERT_EQ(previous.size(), 3u * particleAdvection.count);
    ASSERT_EQ(color.size(), 4u * particleAdvection.count);
    for (std::uint32_t i = 0; i < particleAdvection.count; ++i) {
        const ParticlePosition& p = particleAdvection.positions[i];
        const ParticlePosition& q = particleAdvection.previousPositions[i];
        ASSERT_TRUE(SameBits(points[3 * i], p.x) && SameBits(points[3 * i + 1], p.y) && SameBits(points[3 * i + 2], p.z))
            << "particle " << i;
        ASSERT_TRUE(SameBits(previous[3 * i], q.x) && SameBits(previous[3 * i + 1], q.y) &&
                    SameBits(previous[3 * i + 2], q.z)) << "particle " << i;
        ASSERT_EQ(static_cast<unsigned char>(color[4 * i]), (particleAdvection.colors[i] >> 16) & 0xFF);
    }
}

TEST(SimToolTest, BadArgumentsExitWithCodeTwoAndOneLine)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "taken.csv");
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--frames", "-5"},
        {"--frames", "ten"},
        {"--keys", "Q@1", "--vtk", folder / "flow.vti"},
        {"--keys", "X@600", "--vtk", folder / "flow.vti"},
        {"--every", "2"},
        {"--vtk", folder / "missing/flow.vti"},
        {"--vtk", folder / "flow.vti", "--every", "5", "--particles", folder / "missing/tracers.vtp"},
        {"--particles", folder / "taken.csv"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const SimResult result = RunSim(arguments, folder.path);
        EXPECT_EQ(result.exitCode, 2) << arguments[0] << " " << arguments[1 % arguments.size()];
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_EQ(result.err.rfind("tankflow-sim: ", 0), 0u) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(folder.Entries(), std::set<std::string>{"taken.csv"}) << result.err;
    }
}

TEST(SimToolTest, HelpExitsWithZero)
{
    ScratchFolder folder;
    const SimResult result = RunSim({"--help"}, folder.path);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.rfind("usage: tankflow-sim", 0), 0u) << result.out;
}

// With every file capped at 64 KiB the writes fail half-way through: the tool
// must say so, leave no temporary file and keep the earlier file whole.
TEST(SimToolTest, FailedWriteLeavesNoFileBehind)
{
    constexpr unsigned long FileSizeLimit = 64 * 1024;
    const char* const Earlier = "the earlier file\n";
    const struct {
        std::vector<std::string> arguments;
        const char* target;
        bool earlierFile;
    } cases[] = {
        {{"--vtk", "flow.vti"},                       "flow.vti",        true},
        {{"--particles", "tracers.csv"},              "tracers.csv",     true},
        {{"--particles", "tracers.vtp"},              "tracers.vtp",     false},
        {{"--vtk", "flow.vti", "--every", "1"},       "flow_000000.vti", false},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        std::vector<std::string> arguments = {"--frames", "2"};
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument.find('.') != std::string::npos ? folder / argument : argument);
        if (c.earlierFile)
            std::ofstream(folder / c.target) << Earlier;

        const SimResult result = RunSim(arguments, folder.path, FileSizeLimit);
        EXPECT_EQ(result.exitCode, 2) << c.target << ": " << result.err;
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find(c.target), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
        EXPECT_EQ(folder.Entries(), c.earlierFile ? std::set<std::string>{c.target} : std::set<std::string>{});
        if (c.earlierFile) {
            EXPECT_EQ(ReadWholeFile(folder / c.target), Earlier);
        }
    }
}

}  // namespace
