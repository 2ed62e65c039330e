// Tests of tankflow-sim's writers: the .vti, .vtp and .pvd files are well-formed
// XML whose numbers the test's own reader gets back exactly, the CSV reads back
// exactly, and a file that cannot be written is not left behind.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "AtomicFile.h"
#include "ExportChecks.h"
#include "FieldExport.h"
#include "FieldSeries.h"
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

class ExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fills below write into the grid's arrays, so creation has to succeed first; ASSERT
        // ends SetUp here if it fails.
        ASSERT_TRUE(flow.Create());
        for (std::uint32_t i = 0; i < FluidFlow::CellCount; ++i) {
            flow.densityField[i] = Crafted(i, 0);
            // The fourth velocity component is always zero; only the first three carry crafted
            // values.
            flow.velocityField[i] = {Crafted(i, 1), Crafted(i, 2), Crafted(i, 3), 0.0f};
        }
        // One cell at (5, 6, 7) is set to Solid, so the written grid holds a non-fluid cell
        // besides the fluid ones.
        FluidFlow::SetCell(flow.currentCells[flow.CellIndex(5, 6, 7)], Solid);
        // The tracer is created from the filled grid, and its own arrays are overwritten straight
        // after.
        ASSERT_TRUE(tracer.Create(flow));
        for (std::uint32_t i = 0; i < tracer.count; ++i) {
            tracer.positions[i] = {Crafted(i, 4), Crafted(i, 6), Crafted(i, 8), 0.0f};
            tracer.previousPositions[i] = {Crafted(i, 5), Crafted(i, 7), Crafted(i, 9), 0.0f};
            // The high byte of each colour is i % 256 and the low three bytes come from i *
            // 2654435761 wrapped to 32 bits and reduced modulo 0x01000000, so the colours vary in
            // every byte.
            tracer.colors[i] = 0x01000000u * (i % 256) + i * 2654435761u % 0x01000000u;
        }
    }

    FluidFlow flow;
    ParticleAdvection tracer;
    // Declared last, the folder is destroyed first, and the files each test wrote go with it.
    ScratchFolder folder;
};

TEST_F(ExportTest, ImageDataHoldsEveryCellExactly)
{
    std::string error;
    ASSERT_TRUE(WriteFieldImage(folder / "flow.vti", flow, error)) << error;
    ExpectImageHolds(folder / "flow.vti", flow);
    // Only the target is left; any temporary file the writer used must be gone.
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"flow.vti"});
}

TEST_F(ExportTest, SeriesListsItsImagesInTheCollection)
{
    // The ampersand in the base name checks that file names are escaped in the collection's XML.
    FieldSeries series(folder / "a&b.vti");
    std::string error;
    // The frame counts become the timesteps, while the image files are numbered by write order,
    // 000000 to 000002.
    for (int framesDone : {10, 20, 25})
        ASSERT_TRUE(series.Write(flow, framesDone, error)) << error;
    EXPECT_EQ(series.LastFramesDone(), 25);
    EXPECT_EQ(folder.Entries(),
              (std::set<std::string>{"a&b.pvd", "a&b_000000.vti", "a&b_000001.vti", "a&b_000002.vti"}));

    const VtkXmlFile collection = ReadVtkFile(folder / "a&b.pvd");
    EXPECT_EQ(collection.root.attributes.at("type"), "Collection");
    const std::vector<const XmlElement*> dataSets = collection.root.FindAll("DataSet");
    ASSERT_EQ(dataSets.size(), 3u);
    // The reader hands back attribute values as they are written, so the ampersand appears
    // escaped.
    const char* names[] = {"a&amp;b_000000.vti", "a&amp;b_000001.vti", "a&amp;b_000002.vti"};
    const char* times[] = {"10", "20", "25"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dataSets[i]->attributes.at("file"), names[i]);
        EXPECT_EQ(dataSets[i]->attributes.at("timestep"), times[i]);
    }
    // The flow does not change between the writes, so the last image must still equal it.
    ExpectImageHolds(folder / "a&b_000002.vti", flow);
}

TEST_F(ExportTest, CsvReadsBackExactly)
{
    std::string error;
    ASSERT_TRUE(WriteParticlesCsv(folder / "tracers.csv", tracer, error)) << error;
    ExpectCsvHolds(folder / "tracers.csv", tracer);
}

TEST_F(ExportTest, PolyDataHoldsEveryParticleExactly)
{
    std::string error;
    ASSERT_TRUE(WriteParticlesPolyData(folder / "tracers.vtp", tracer, error)) << error;
    ExpectPolyDataHolds(folder / "tracers.vtp", tracer);
}

TEST_F(ExportTest, UnwritableFileLeavesNothingBehind)
{
    // A directory holds the name taken.vti, so writing a file at that path must fail.
    std::filesystem::create_directory(folder / "taken.vti");
    std::string error;
    EXPECT_FALSE(WriteFieldImage(folder / "missing/flow.vti", flow, error));
    EXPECT_NE(error.find("missing/flow.vti"), std::string::npos) << error;
    EXPECT_FALSE(WriteFieldImage(folder / "taken.vti", flow, error));
    // CheckWritable must reject both paths that WriteFieldImage failed on and accept a fresh name,
    // creating nothing (see the entries check below).
    EXPECT_FALSE(CheckWritable(folder / "taken.vti", error));
    EXPECT_FALSE(CheckWritable(folder / "missing/t.csv", error));
    EXPECT_TRUE(CheckWritable(folder / "t.csv", error)) << error;
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"taken.vti"});
    // The failed write put nothing inside the directory that took its name.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "taken.vti"));
}

}  // namespace
