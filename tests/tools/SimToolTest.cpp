// Tests of tankflow-sim as a program: its outputs and watch lines equal the core run
// directly for the same frames and keys, bad arguments exit with code 2 and one
// line, and a write that fails half-way leaves no file behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ExportChecks.h"
#include "FlowMeasures.h"
#include "FreshFeatures.h"
#include "KeyStateSeam.h"
#include "ScratchFolder.h"
#include "SimProcess.h"
#include "Simulation.h"
#include "VtkXmlReader.h"

namespace {

// The demo's frame on the process's grid and tracer, keys from a plain set of
// (letter, frame) pairs: the core as the tool must run it.
class DirectRun {
public:
    explicit DirectRun(std::set<std::pair<char, int>> keys) : keys(std::move(keys))
    {
        ResetToFreshProcess();
        EXPECT_TRUE(fluidFlow.Create());
        EXPECT_TRUE(particleAdvection.Create(fluidFlow));
    }
    ~DirectRun()
    {
        ReleaseFeatureKeys();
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
        ExpectImageHolds(folder / name, fluidFlow);
    }
    ExpectCsvHolds(folder / "tracers.csv", particleAdvection);
    EXPECT_TRUE(horizontalWallEnabled && !verticalWallEnabled && sphereEnabled && !inflowEnabled);
}

TEST(SimToolTest, FieldAndPolyDataEqualTheCoreRunDirectly)
{
    ScratchFolder folder;
    const SimResult result = RunSim({"--frames=8", "--keys=X@0,B@1,Z@4,V@5", "--quiet", "--vtk", folder / "flow.vti",
                                     "--particles", folder / "tracers.vtp"},
                                    folder.path);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");

    DirectRun core({{'X', 0}, {'B', 1}, {'Z', 4}, {'V', 5}});
    core.RunTo(8);
    ExpectImageHolds(folder / "flow.vti", fluidFlow);
    ExpectPolyDataHolds(folder / "tracers.vtp", particleAdvection);
}

// --watch 4 over 6 frames: a line after frames 0 and 4 and after the last, each
// with the flow's largest speed after its frame as the core gives it, and the
// process's memory; --quiet leaves them.
TEST(SimToolTest, WatchLinesComeAfterTheirFrames)
{
    ScratchFolder folder;
    const SimResult result = RunSim({"--frames", "6", "--watch", "4", "--keys", "X@0", "--quiet"}, folder.path);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    DirectRun core({{'X', 0}});
    for (const int frame : {0, 4, 5}) {
        SCOPED_TRACE(frame);
        core.RunTo(frame + 1);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << result.out;
        int shownFrame = -1;
        long total = -1, anonymous = -1;
        char speed[32] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "frame %d VmRSS %ld kB RssAnon %ld kB speed %31s", &shownFrame, &total,
                              &anonymous, speed),
                  4)
            << line;
        EXPECT_EQ(shownFrame, frame);
        EXPECT_GT(anonymous, 5 * 1024) << "the grid and the tracers are resident";
        EXPECT_GE(total, anonymous);
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.4f", double(LargestSpeed(fluidFlow)));
        EXPECT_STREQ(speed, expected);
    }
    std::string extra;
    EXPECT_FALSE(std::getline(lines, extra)) << extra;
}

TEST(SimToolTest, BadArgumentsExitWithCodeTwoAndOneLine)
{
    ScratchFolder folder;
    std::filesystem::create_directory(folder / "taken.csv");
    const std::vector<std::vector<std::string>> cases = {
        // One fault of the parser's (SimOptionsTest has them all), then files.
        {"--bogus", "--vtk", folder / "flow.vti"},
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

TEST(SimToolTest, HelpAndVersionExitWithZero)
{
    ScratchFolder folder;
    const SimResult help = RunSim({"--help"}, folder.path);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: tankflow-sim", 0), 0u) << help.out;
    const SimResult version = RunSim({"--version"}, folder.path);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tankflow-sim " TANKFLOW_PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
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
