// Reading back tankflow-sim's files and comparing them with their sources to the bit.
#include "ExportChecks.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

#include "VtkXmlReader.h"

namespace {

// The bytes of a DataArray of this type and size, or nothing after a failure.
std::string Array(const VtkXmlFile& file, const char* name, const char* type, int components, std::size_t count)
{
    // The DataArray is looked up by name anywhere under the root, not only inside a particular
    // section.
    const XmlElement* array = file.root.Find("DataArray", name);
    EXPECT_NE(array, nullptr) << name;
    // Returning nothing makes the caller's size assertion fail once instead of touching a null
    // element.
    if (array == nullptr)
        return {};
    EXPECT_EQ(array->attributes.at("type"), type) << name;
    const auto found = array->attributes.find("NumberOfComponents");
    // A missing NumberOfComponents counts as 1, so scalar arrays need not state it.
    EXPECT_EQ(found == array->attributes.end() ? 1 : std::stoi(found->second), components) << name;
    std::string error;
    // Any decoding error is reported against the array's name, and the bytes are still
    // size-checked below.
    const std::string bytes = AppendedArrayBytes(file, *array, error);
    EXPECT_TRUE(error.empty()) << name << ": " << error;
    // UInt8 takes one byte per value and every other type here takes four; velocity over n cells
    // is n * 3 * 4 bytes.
    const std::size_t expectedSize = count * components * (std::string(type) == "UInt8" ? 1 : 4);
    EXPECT_EQ(bytes.size(), expectedSize) << name;
    // A wrongly sized array comes back empty so the caller's element count check fails before any
    // indexing.
    return bytes.size() == expectedSize ? bytes : std::string{};
}

void ExpectFileHeader(const VtkXmlFile& file, const char* type)
{
    EXPECT_EQ(file.root.name, "VTKFile");
    EXPECT_EQ(file.root.attributes.at("type"), type);
    EXPECT_EQ(file.root.attributes.at("byte_order"), "LittleEndian");
    EXPECT_EQ(file.root.attributes.at("header_type"), "UInt64");
}

}  // namespace

void ExpectImageHolds(const std::string& path, const FluidFlow& flow)
{
    const VtkXmlFile file = ReadVtkFile(path);
    ExpectFileHeader(file, "ImageData");
    const XmlElement* image = file.root.Find("ImageData");
    const XmlElement* piece = file.root.Find("Piece");
    const XmlElement* cellData = file.root.Find("CellData");
    ASSERT_TRUE(image != nullptr && piece != nullptr && cellData != nullptr) << path;
    // Cell data over point extents 0 to 24 means 24 cells along each axis.
    EXPECT_EQ(image->attributes.at("WholeExtent"), "0 24 0 24 0 24");
    EXPECT_EQ(image->attributes.at("Origin"), "0 0 0");
    EXPECT_EQ(image->attributes.at("Spacing"), "1 1 1");
    EXPECT_EQ(piece->attributes.at("Extent"), "0 24 0 24 0 24");
    // The kind array must sit inside CellData, which Array's root-wide search does not check.
    EXPECT_NE(cellData->Find("DataArray", "kind"), nullptr);

    const std::size_t n = FluidFlow::CellCount;
    const std::vector<float> density = LittleEndianFloats(Array(file, "density", "Float32", 1, n));
    const std::vector<float> velocity = LittleEndianFloats(Array(file, "velocity", "Float32", 3, n));
    const std::string kind = Array(file, "kind", "UInt8", 1, n);
    // All three arrays must have their full length before the loop indexes them.
    ASSERT_TRUE(density.size() == n && velocity.size() == 3 * n && kind.size() == n) << path;
    for (std::size_t i = 0; i < n; ++i) {
        const VelocityEntry& v = flow.velocityField[i];
        // Values are compared by bit pattern, as the file's checks require, not by floating-point
        // equality.
        ASSERT_TRUE(SameBits(density[i], flow.densityField[i])) << path << " cell " << i;
        ASSERT_TRUE(SameTriple(velocity, i, v.x, v.y, v.z)) << path << " cell " << i;
        // Each cell's kind is stored as a single byte.
        ASSERT_EQ(kind[i], static_cast<char>(flow.currentCells[i].kind)) << path << " cell " << i;
    }
}

void ExpectCsvHolds(const std::string& path, const ParticleAdvection& tracer)
{
    std::istringstream csv(ReadWholeFile(path));
    std::string line;
    // An empty file fails here, before any row is read.
    ASSERT_TRUE(std::getline(csv, line)) << path;
    EXPECT_EQ(line, "index,x,y,z,prev_x,prev_y,prev_z,color");
    std::uint32_t i = 0;
    for (; std::getline(csv, line); ++i) {
        // Checked before indexing, so a file with extra rows fails instead of reading past the
        // tracer's particles.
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
            // The whole field must parse, and the parsed value must have the source's exact bits,
            // so the writer has to print enough digits to round-trip.
            const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
            ASSERT_TRUE(fault == std::errc{} && end == text.data() + text.size()) << line;
            ASSERT_TRUE(SameBits(value, expected[k])) << "particle " << i << " field " << k << ": " << text;
        }
        char color[16];
        // The expected colour is 0x followed by eight upper-case hex digits, for example
        // 0xFF0080C0.
        std::snprintf(color, sizeof color, "0x%08X", static_cast<unsigned>(tracer.colors[i]));
        ASSERT_EQ(fields[7], color);
    }
    // A file with too few rows is caught here.
    EXPECT_EQ(i, tracer.count);
}

void ExpectPolyDataHolds(const std::string& path, const ParticleAdvection& tracer)
{
    const VtkXmlFile file = ReadVtkFile(path);
    ExpectFileHeader(file, "PolyData");
    const XmlElement* piece = file.root.Find("Piece");
    const XmlElement* pointData = file.root.Find("PointData");
    ASSERT_TRUE(piece != nullptr && pointData != nullptr && file.root.Find("Points") != nullptr) << path;
    const std::string count = std::to_string(tracer.count);
    EXPECT_EQ(piece->attributes.at("NumberOfPoints"), count);
    // Each particle is its own vertex.
    EXPECT_EQ(piece->attributes.at("NumberOfVerts"), count);
    EXPECT_NE(pointData->Find("DataArray", "color"), nullptr);
    EXPECT_NE(pointData->Find("DataArray", "previous_position"), nullptr);

    const std::size_t n = tracer.count;
    const std::vector<float> points = LittleEndianFloats(Array(file, "Points", "Float32", 3, n));
    const std::vector<float> previous = LittleEndianFloats(Array(file, "previous_position", "Float32", 3, n));
    const std::string color = Array(file, "color", "UInt8", 4, n);
    const std::vector<std::int32_t> connectivity = LittleEndianInt32s(Array(file, "connectivity", "Int32", 1, n));
    const std::vector<std::int32_t> offsets = LittleEndianInt32s(Array(file, "offsets", "Int32", 1, n));
    ASSERT_TRUE(points.size() == 3 * n && previous.size() == 3 * n && color.size() == 4 * n &&
                connectivity.size() == n && offsets.size() == n) << path;
    for (std::size_t i = 0; i < n; ++i) {
        const ParticlePosition& p = tracer.positions[i];
        const ParticlePosition& q = tracer.previousPositions[i];
        ASSERT_TRUE(SameTriple(points, i, p.x, p.y, p.z)) << "particle " << i;
        ASSERT_TRUE(SameTriple(previous, i, q.x, q.y, q.z)) << "particle " << i;
        const std::uint32_t argb = tracer.colors[i];
        // Rebuilds the four stored bytes R, G, B, A as one big-endian word.
        const std::uint32_t rgba = static_cast<unsigned char>(color[4 * i]) << 24 |
                                   static_cast<unsigned char>(color[4 * i + 1]) << 16 |
                                   static_cast<unsigned char>(color[4 * i + 2]) << 8 |
                                   static_cast<unsigned char>(color[4 * i + 3]);
        // Rotating ARGB left by 8 bits gives RGBA: 0xFF112233 becomes 0x112233FF.
        ASSERT_EQ(rgba, argb << 8 | argb >> 24) << "particle " << i;
        // Vertex i lists only point i, and its list ends at offset i + 1.
        ASSERT_EQ(connectivity[i], static_cast<std::int32_t>(i));
        ASSERT_EQ(offsets[i], static_cast<std::int32_t>(i + 1));
    }
}
