// Tests of tankflow-sim's writers: the .vti, .vtp and .pvd files are well-formed
// XML whose numbers the test's own reader gets back exactly, the CSV reads back
// exactly, and a file that cannot be written is not left behind.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "AtomicFile.h"
#include "FieldExport.h"
#include "FieldSeries.h"
#include "FluidFlow.h"
#include "ParticleAdvection.h"
#include "ParticleExport.h"
#include "ScratchFolder.h"
#include "VtkXmlReader.h"

namespace {

// Floats that a careless writer or reader loses: signed zero, the smallest
// subnormal, the extremes, values without a short decimal form.
const float Awkward[] = {
    -0.0f,
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::min(),
    std::numeric_limits<float>::max(),
    -std::numeric_limits<float>::lowest() / 3,
    0.1f,
    1.0f / 3.0f,
    16777215.0f,
    23.99932861328125f,
    -1.0e-38f,
};

// A distinct float per index and salt, with the awkward ones at the first indices.
float Crafted(std::uint32_t i, std::uint32_t salt)
{
    if (i < std::size(Awkward))
        return salt % 2 == 0 ? Awkward[i] : -Awkward[i];
    return std::bit_cast<float>(0x3E000000u + (i * 7919u + salt * 104729u) % 0x02000000u);
}

bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

VtkXmlFile ReadVtk(const std::string& path)
{
    VtkXmlFile file;
    std::string error;
    EXPECT_TRUE(ReadVtkXml(ReadWholeFile(path), file, error)) << path << ": " << error;
    return file;
}

std::string Array(const VtkXmlFile& file, const char* name, const char* type, int components, std::size_t count)
{
    const XmlElement* array = file.root.Find("DataArray", name);
    EXPECT_NE(array, nullptr) << name;
    if (array == nullptr)
        return {};
    EXPECT_EQ(array->attributes.at("type"), type) << name;
    const auto found = array->attributes.find("NumberOfComponents");
    EXPECT_EQ(found == array->attributes.end() ? 1 : std::stoi(found->second), components) << name;
    std::string error;
    const std::string bytes = AppendedArrayBytes(file, *array, error);
    EXPECT_TRUE(error.empty()) << name << ": " << error;
    EXPECT_EQ(bytes.size(), count * components * (std::string(type) == "UInt8" ? 1 : 4)) << name;
    return bytes;
}

void ExpectFileHeader(const VtkXmlFile& file, const char* type)
{
    EXPECT_EQ(file.root.name, "VTKFile");
    EXPECT_EQ(file.root.attributes.at("type"), type);
    EXPECT_EQ(file.root.attributes.at("byte_order"), "LittleEndian");
    EXPECT_EQ(file.root.attributes.at("header_type"), "UInt64");
}

class ExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(flow.Create());
        for (std::uint32_t i = 0; i < FluidFlow::CellCount; ++i) {
            flow.densityField[i] = Crafted(i, 0);
            flow.velocityField[i] = {Crafted(i, 1), Crafted(i, 2), Crafted(i, 3), 0.0f};
        }
        FluidFlow::SetCell(flow.currentCells[flow.CellIndex(5, 6, 7)], Solid);
        ASSERT_TRUE(tracer.Create(flow));
        for (std::uint32_t i = 0; i < tracer.count; ++i) {
            tracer.positions[i] = {Crafted(i, 4), Crafted(i, 6), Crafted(i, 8), 0.0f};
            tracer.previousPositions[i] = {Crafted(i, 5), Crafted(i, 7), Crafted(i, 9), 0.0f};
            tracer.colors[i] = 0x01000000u * (i % 256) + i * 2654435761u % 0x01000000u;
        }
    }

    void ExpectField(const std::string& path)
    {
        const VtkXmlFile file = ReadVtk(path);
        ExpectFileHeader(file, "ImageData");
        const XmlElement* image = file.root.Find("ImageData");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->attributes.at("WholeExtent"), "0 24 0 24 0 24");
        EXPECT_EQ(image->attributes.at("Origin"), "0 0 0");
        EXPECT_EQ(image->attributes.at("Spacing"), "1 1 1");
        EXPECT_EQ(file.root.Find("Piece")->attributes.at("Extent"), "0 24 0 24 0 24");
        ASSERT_NE(file.root.Find("CellData"), nullptr);
        EXPECT_NE(file.root.Find("CellData")->Find("DataArray", "density"), nullptr);

        const std::vector<float> density = LittleEndianFloats(Array(file, "density", "Float32", 1, 13824));
        const std::vector<float> velocity = LittleEndianFloats(Array(file, "velocity", "Float32", 3, 13824));
        const std::string kind = Array(file, "kind", "UInt8", 1, 13824);
        ASSERT_EQ(density.size(), 13824u);
        ASSERT_EQ(velocity.size(), 3 * 13824u);
        ASSERT_EQ(kind.size(), 13824u);
        for (int i = 0; i < FluidFlow::CellCount; ++i) {
            const VelocityEntry& v = flow.velocityField[i];
            ASSERT_TRUE(SameBits(density[i], flow.densityField[i])) << "cell " << i;
            ASSERT_TRUE(SameBits(velocity[3 * i], v.x) && SameBits(velocity[3 * i + 1], v.y) &&
                        SameBits(velocity[3 * i + 2], v.z)) << "cell " << i;
            ASSERT_EQ(kind[i], static_cast<char>(flow.currentCells[i].kind)) << "cell " << i;
        }
        EXPECT_EQ(kind[flow.CellIndex(5, 6, 7)], 2);
        EXPECT_EQ(kind[flow.CellIndex(5, 6, 8)], 1);
    }

    FluidFlow flow;
    ParticleAdvection tracer;
    ScratchFolder folder;
};

TEST_F(ExportTest, ImageDataHoldsEveryCellExactly)
{
    std::string error;
    ASSERT_TRUE(WriteFieldImage(folder / "flow.vti", flow, error)) << error;
    ExpectField(folder / "flow.vti");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"flow.vti"});
}

TEST_F(ExportTest, SeriesListsItsImagesInTheCollection)
{
    FieldSeries series(folder / "a&b.vti");
    std::string error;
    for (int framesDone : {10, 20, 25})
        ASSERT_TRUE(series.Write(flow, framesDone, error)) << error;
    EXPECT_EQ(series.LastFramesDone(), 25);
    EXPECT_EQ(folder.Entries(),
              (std::set<std::string>{"a&b.pvd", "a&b_000000.vti", "a&b_000001.vti", "a&b_000002.vti"}));

    const VtkXmlFile collection = ReadVtk(folder / "a&b.pvd");
    ExpectFileHeader(collection, "Collection");
    const std::vector<const XmlElement*> dataSets = collection.root.FindAll("DataSet");
    ASSERT_EQ(dataSets.size(), 3u);
    const char* names[] = {"a&amp;b_000000.vti", "a&amp;b_000001.vti", "a&amp;b_000002.vti"};
    const char* times[] = {"10", "20", "25"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dataSets[i]->attributes.at("file"), names[i]);
        EXPECT_EQ(dataSets[i]->attributes.at("timestep"), times[i]);
    }
    ExpectField(folder / "a&b_000002.vti");
}

TEST_F(ExportTest, CsvReadsBackExactly)
{
    std::string error;
    ASSERT_TRUE(WriteParticlesCsv(folder / "tracers.csv", tracer, error)) << error;
    std::istringstream csv(ReadWholeFile(folder / "tracers.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(line, "index,x,y,z,prev_x,prev_y,prev_z,color");
    std::uint32_t i = 0;
    for (; std::getline(csv, line); ++i) {
        ASSERT_LT(i, tracer.count);
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string field; std::getline(cells, field, ',');) fields.push_back(field);
        ASSERT_EQ(fields.size(), 8u) << line;
        EXPECT_EQ(fields[0], std::to_string(i));
        const ParticlePosition& p = tracer.positions[i];
        const ParticlePosition& q = tracer.previousPositions[i];
        const float expected[] = {p.x, p.y, p.z, q.x, q.y, q.z};
        for (int k = 0; k < 6; ++k) {
            float value = 0;
            const std::string& text = fields[1 + k];
            const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
            ASSERT_TRUE(fault == std::errc{} && end == text.data() + text.size()) << line;
            ASSERT_TRUE(SameBits(value, expected[k])) << "particle " << i << " field " << k << ": " << text;
        }
        char color[16];
        std::snprintf(color, sizeof color, "0x%08X", tracer.colors[i]);
        ASSERT_EQ(fields[7], color);
    }
    EXPECT_EQ(i, tracer.count);
}

TEST_F(ExportTest, PolyDataHoldsEveryParticleExactly)
{
    std::string error;
    ASSERT_TRUE(WriteParticlesPolyData(folder / "tracers.vtp", tracer, error)) << error;
    const VtkXmlFile file = ReadVtk(folder / "tracers.vtp");
    ExpectFileHeader(file, "PolyData");
    const XmlElement* piece = file.root.Find("Piece");
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->attributes.at("NumberOfPoints"), "65536");
    EXPECT_EQ(piece->attributes.at("NumberOfVerts"), "65536");
    ASSERT_NE(file.root.Find("Points"), nullptr);
    ASSERT_NE(file.root.Find("PointData"), nullptr);
    EXPECT_NE(file.root.Find("PointData")->Find("DataArray", "color"), nullptr);

    const std::size_t n = tracer.count;
    const std::vector<float> points = LittleEndianFloats(Array(file, "Points", "Float32", 3, n));
    const std::vector<float> previous = LittleEndianFloats(Array(file, "previous_position", "Float32", 3, n));
    const std::string color = Array(file, "color", "UInt8", 4, n);
    const std::vector<std::int32_t> connectivity = LittleEndianInt32s(Array(file, "connectivity", "Int32", 1, n));
    const std::vector<std::int32_t> offsets = LittleEndianInt32s(Array(file, "offsets", "Int32", 1, n));
    ASSERT_EQ(points.size(), 3 * n);
    ASSERT_EQ(previous.size(), 3 * n);
    ASSERT_EQ(color.size(), 4 * n);
    ASSERT_EQ(offsets.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const ParticlePosition& p = tracer.positions[i];
        const ParticlePosition& q = tracer.previousPositions[i];
        ASSERT_TRUE(SameBits(points[3 * i], p.x) && SameBits(points[3 * i + 1], p.y) &&
                    SameBits(points[3 * i + 2], p.z)) << "particle " << i;
        ASSERT_TRUE(SameBits(previous[3 * i], q.x) && SameBits(previous[3 * i + 1], q.y) &&
                    SameBits(previous[3 * i + 2], q.z)) << "particle " << i;
        const std::uint32_t argb = tracer.colors[i];
        const std::uint32_t rgba = static_cast<unsigned char>(color[4 * i]) << 24 |
                                   static_cast<unsigned char>(color[4 * i + 1]) << 16 |
                                   static_cast<unsigned char>(color[4 * i + 2]) << 8 |
                                   static_cast<unsigned char>(color[4 * i + 3]);
        ASSERT_EQ(rgba, argb << 8 | argb >> 24) << "particle " << i;
        ASSERT_EQ(connectivity[i], static_cast<std::int32_t>(i));
        ASSERT_EQ(offsets[i], static_cast<std::int32_t>(i + 1));
    }
}

TEST_F(ExportTest, UnwritableFileLeavesNothingBehind)
{
    std::filesystem::create_directory(folder / "taken.vti");
    std::string error;
    EXPECT_FALSE(WriteFieldImage(folder / "missing/flow.vti", flow, error));
    EXPECT_NE(error.find("missing/flow.vti"), std::string::npos) << error;
    EXPECT_FALSE(WriteFieldImage(folder / "taken.vti", flow, error));
    EXPECT_FALSE(CheckWritable(folder / "taken.vti", error));
    EXPECT_FALSE(CheckWritable(folder / "missing/t.csv", error));
    EXPECT_TRUE(CheckWritable(folder / "t.csv", error)) << error;
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"taken.vti"});
    EXPECT_TRUE(std::filesystem::is_empty(folder / "taken.vti"));
}

}  // namespace
