// Writing the grid's density, velocity and cell kinds as VTK ImageData.
#include "FieldExport.h"

#include "AtomicFile.h"
#include "VtkXml.h"

namespace {

void WriteImage(std::FILE* file, const FluidFlow& flow)
{
    // The count is held in 64 bits so that byte sizes such as cellCount * 12 cannot overflow. A 24
    // x 24 x 24 grid has 13824 cells, which gives 55296 density bytes, 165888 velocity bytes and
    // 13824 kind bytes.
    const std::uint64_t cellCount = std::uint64_t(flow.nx) * flow.ny * flow.nz;
    AppendedLayout layout;
    // Each Add returns where its array lies in the appended block. The arrays must later be
    // written in this same order and with these same byte sizes, or the offsets in the tags point
    // at the wrong bytes.
    const std::uint64_t densityOffset = layout.Add(cellCount * 4);
    const std::uint64_t velocityOffset = layout.Add(cellCount * 12);
    const std::uint64_t kindOffset = layout.Add(cellCount);

    BeginVtkFile(file, "ImageData");
    // Extents count points, so an extent of 0 to nx holds nx cells along x.
    std::fprintf(file, "  <ImageData WholeExtent=\"0 %d 0 %d 0 %d\" Origin=\"0 0 0\" Spacing=\"1 1 1\">\n",
                 flow.nx, flow.ny, flow.nz);
    std::fprintf(file, "    <Piece Extent=\"0 %d 0 %d 0 %d\">\n", flow.nx, flow.ny, flow.nz);
    // PointData stays empty because every array is per cell.
    std::fputs("      <PointData>\n      </PointData>\n", file);
    std::fputs("      <CellData Scalars=\"density\" Vectors=\"velocity\">\n", file);
    WriteAppendedArrayTag(file, "        ", "Float32", "density", 1, densityOffset);
    WriteAppendedArrayTag(file, "        ", "Float32", "velocity", 3, velocityOffset);
    WriteAppendedArrayTag(file, "        ", "UInt8", "kind", 1, kindOffset);
    std::fputs("      </CellData>\n    </Piece>\n  </ImageData>\n", file);

    // VTK's cell order is x fastest, then y, then z: the grid's own CellIndex order.
    BeginAppendedData(file);
    // Each array is written behind its byte size, in the order the layout was built: density, then
    // velocity, then kind.
    PutArraySize(file, cellCount * 4);
    for (std::uint64_t i = 0; i < cellCount; ++i)
        PutFloat32(file, flow.densityField[i]);
    PutArraySize(file, cellCount * 12);
    for (std::uint64_t i = 0; i < cellCount; ++i) {
        const VelocityEntry& velocity = flow.velocityField[i];
        PutFloat32(file, velocity.x);
        PutFloat32(file, velocity.y);
        PutFloat32(file, velocity.z);
    }
    PutArraySize(file, cellCount);
    for (std::uint64_t i = 0; i < cellCount; ++i)
        PutUInt8(file, static_cast<std::uint8_t>(flow.currentCells[i].kind));
    EndAppendedData(file);
    EndVtkFile(file);
}

}  // namespace

bool WriteFieldImage(const std::string& path, const FluidFlow& flow, std::string& error)
{
    // The write goes through WriteFileAtomically, so a failed write leaves an earlier file of that
    // name untouched.
    return WriteFileAtomically(path, [&](std::FILE* file) { WriteImage(file, flow); }, error);
}
