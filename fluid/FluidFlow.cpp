// The grid's lifecycle and the operations on single cells: create, reset,
// release, set a cell's kind, impose a velocity, and read a cell's moments.
#include "FluidFlow.h"

#include <new>

#include "CellLanes.h"

namespace {

// Every array of the grid is 16-byte aligned: a velocity entry is one SSE vector.
constexpr std::align_val_t GridAlignment{16};

template <typename T>
T* AllocateGridArray(std::size_t count)
{
    return static_cast<T*>(::operator new(count * sizeof(T), GridAlignment, std::nothrow));
}

template <typename T>
void FreeGridArray(T*& array)
{
    if (array != nullptr) {
        ::operator delete(array, GridAlignment);
        array = nullptr;
    }
}

}  // namespace

FluidFlow::~FluidFlow()
{
    FluidFlow::Release();
}

bool FluidFlow::Create()
{
    Release();
    currentCells = AllocateGridArray<LatticeCell>(CellCount);
    nextCells = AllocateGridArray<LatticeCell>(CellCount);
    densityField = AllocateGridArray<float>(CellCount);
    velocityField = AllocateGridArray<VelocityEntry>(CellCount);
    if (currentCells == nullptr || nextCells == nullptr || densityField == nullptr || velocityField == nullptr) {
        // Dimensions 0 make every later Step and Reset visit no cell.
        Release();
        nx = ny = nz = 0;
        return false;
    }
    nx = ny = nz = GridSize;
    Reset();
    return true;
}

void FluidFlow::Reset()
{
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                const bool inside = 0 < x && x < nx - 1 && 0 < y && y < ny - 1 && 0 < z && z < nz - 1;
                const CellKind kind = inside ? Fluid : Solid;
                const int i = CellIndex(x, y, z);
                SetCell(currentCells[i], kind);
                SetCell(nextCells[i], kind);
            }
        }
    }
}

void FluidFlow::Release()
{
    FreeGridArray(currentCells);
    FreeGridArray(nextCells);
    FreeGridArray(densityField);
    FreeGridArray(velocityField);
}

void FluidFlow::SetCell(LatticeCell& cell, CellKind kind)
{
    cell.kind = kind;
    CellLanes rest;
    LaneEquilibrium(1.0f, 0.0f, 0.0f, 0.0f, rest);
    StoreLanes(rest, cell.populations);
}

void FluidFlow::ImposeVelocity(LatticeCell& cell, LatticeVelocity velocity)
{
    VelocityEntry scratch;
    const float density = ComputeMoments(cell, scratch);
    CellLanes imposed;
    LaneEquilibrium(density, velocity.x, velocity.y, velocity.z, imposed);
    StoreLanes(imposed, cell.populations);
}

float FluidFlow::ComputeMoments(const LatticeCell& cell, VelocityEntry& velocityOut)
{
    CellLanes f;
    LoadLanes(cell.populations, f);
    Lanes4 sums;
    LaneSums(f, sums);
    return LaneMoments(sums, velocityOut.x, velocityOut.y, velocityOut.z);
}
