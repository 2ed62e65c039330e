// Writing the tracers' positions, previous positions and colours.
#include "ParticleExport.h"

#include <charconv>

#include "AtomicFile.h"
#include "VtkXml.h"

namespace {

// std::to_chars with no format or precision gives the shortest text that reads back to the same
// float, e.g. 0.1f as "0.1"; 32 characters hold any float, and only the characters produced are
// written, with no terminating null.
void PutShortestFloat(std::FILE* file, float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::fwrite(text, 1, static_cast<std::size_t>(result.ptr - text), file);
}

// Each coordinate is preceded by a comma, so one call adds three CSV fields after whatever field
// came before.
void PutCsvPosition(std::FILE* file, const ParticlePosition& p)
{
    for (float coordinate : {p.x, p.y, p.z}) {
        std::fputc(',', file);
        PutShortestFloat(file, coordinate);
    }
}

void WriteCsv(std::FILE* file, const ParticleAdvection& tracer)
{
    // Each row is the index, the current x,y,z, the previous x,y,z and the colour as eight
    // uppercase hex digits, e.g. "0,1.5,2,3,1.25,2,3,0xFF00FF00".
    std::fputs("index,x,y,z,prev_x,prev_y,prev_z,color\n", file);
    for (std::uint32_t i = 0; i < tracer.count; ++i) {
        std::fprintf(file, "%u", static_cast<unsigned>(i));
        PutCsvPosition(file, tracer.positions[i]);
        PutCsvPosition(file, tracer.previousPositions[i]);
        std::fprintf(file, ",0x%08X\n", static_cast<unsigned>(tracer.colors[i]));
    }
}

void PutPositions(std::FILE* file, const ParticlePosition* positions, std::uint32_t count)
{
    // The size prefix is three 4-byte floats per point, computed in 64 bits so that count * 12
    // cannot wrap at 32 bits.
    PutArraySize(file, std::uint64_t(count) * 12);
    for (std::uint32_t i = 0; i < count; ++i) {
        PutFloat32(file, positions[i].x);
        PutFloat32(file, positions[i].y);
        PutFloat32(file, positions[i].z);
    }
}

void WritePolyData(std::FILE* file, const ParticleAdvection& tracer)
{
    const std::uint64_t count = tracer.count;
    AppendedLayout layout;
    // The offsets are reserved in the exact order in which the arrays are written after
    // BeginAppendedData: color, previous, points, connectivity, offsets. Reordering one side means
    // reordering the other. Each Add also counts the 8-byte size prefix: with count 2 the offsets
    // are 0, 16, 48, 80 and 96.
    const std::uint64_t colorOffset = layout.Add(count * 4);
    const std::uint64_t previousOffset = layout.Add(count * 12);
    const std::uint64_t pointsOffset = layout.Add(count * 12);
    const std::uint64_t connectivityOffset = layout.Add(count * 4);
    const std::uint64_t vertexOffsetsOffset = layout.Add(count * 4);

    BeginVtkFile(file, "PolyData");
    std::fputs("  <PolyData>\n", file);
    std::fprintf(file,
                 "    <Piece NumberOfPoints=\"%llu\" NumberOfVerts=\"%llu\" NumberOfLines=\"0\" "
                 "NumberOfStrips=\"0\" NumberOfPolys=\"0\">\n",
                 static_cast<unsigned long long>(count), static_cast<unsigned long long>(count));
    // Scalars and Vectors name the point arrays that readers take as the active colour and vector.
    std::fputs("      <PointData Scalars=\"color\" Vectors=\"previous_position\">\n", file);
    WriteAppendedArrayTag(file, "        ", "UInt8", "color", 4, colorOffset);
    WriteAppendedArrayTag(file, "        ", "Float32", "previous_position", 3, previousOffset);
    std::fputs("      </PointData>\n      <CellData>\n      </CellData>\n      <Points>\n", file);
    WriteAppendedArrayTag(file, "        ", "Float32", "Points", 3, pointsOffset);
    std::fputs("      </Points>\n      <Verts>\n", file);
    // Each vertex cell holds one point: connectivity is 0, 1, 2, ... and offsets, the end of each
    // cell, is 1, 2, 3, ...
    WriteAppendedArrayTag(file, "        ", "Int32", "connectivity", 1, connectivityOffset);
    WriteAppendedArrayTag(file, "        ", "Int32", "offsets", 1, vertexOffsetsOffset);
    std::fputs("      </Verts>\n    </Piece>\n  </PolyData>\n", file);

    BeginAppendedData(file);
    PutArraySize(file, count * 4);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t argb = tracer.colors[i];
        // The colour is held as 0xAARRGGBB, and these shifts emit the bytes as RGBA, e.g.
        // 0x80FF0000 becomes FF 00 00 80.
        for (int shift : {16, 8, 0, 24})  // red, green, blue, alpha
            PutUInt8(file, static_cast<std::uint8_t>(argb >> shift));
    }
    PutPositions(file, tracer.previousPositions, tracer.count);
    PutPositions(file, tracer.positions, tracer.count);
    PutArraySize(file, count * 4);
    for (std::uint64_t i = 0; i < count; ++i)
        PutInt32(file, static_cast<std::int32_t>(i));
    PutArraySize(file, count * 4);
    for (std::uint64_t i = 0; i < count; ++i)
        PutInt32(file, static_cast<std::int32_t>(i + 1));
    EndAppendedData(file);
    EndVtkFile(file);
}

}  // namespace

bool WriteParticlesCsv(const std::string& path, const ParticleAdvection& tracer, std::string& error)
{
    // The writing runs inside WriteFileAtomically, which hands the lambda its open file; its
    // result and error are returned unchanged.
    return WriteFileAtomically(path, [&](std::FILE* file) { WriteCsv(file, tracer); }, error);
}

bool WriteParticlesPolyData(const std::string& path, const ParticleAdvection& tracer, std::string& error)
{
    return WriteFileAtomically(path, [&](std::FILE* file) { WritePolyData(file, tracer); }, error);
}
