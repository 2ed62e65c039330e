// One lattice-Boltzmann time step: every cell collides in place (BGK towards the
// equilibrium, or bounce-back in walls) and pushes its populations into the
// other buffer in the same pass; then the buffers change roles.
//
// Speed: the step runs row by row in a function compiled for AVX2 and AVX-512
// beside the portable version, picked at load time. Interior cells have all 26
// neighbours on the grid, so their pushes need no bound tests and go to fixed
// offsets; only face cells test theirs. Collide and StreamCell, the per-cell
// operations, share this code and give the same bits.
#include "FluidFlow.h"

#include <cstdint>
#include <utility>

#include "CellLanes.h"

namespace {

[[gnu::always_inline]] inline float CollideCell(LatticeCell& cell, VelocityEntry& velocityOut)
{
    CellLanes f;
    LoadLanes(cell.populations, f);
    if (cell.kind == Solid) {
        CellLanes bounced;
        LaneBounceBack(f, bounced);
        StoreLanes(bounced, cell.populations);
        velocityOut.x = velocityOut.y = velocityOut.z = 0.0f;
        return 0.0f;
    }
    float ux, uy, uz;
    const float density = LaneMoments(f, ux, uy, uz);
    velocityOut.x = ux;
    velocityOut.y = uy;
    velocityOut.z = uz;
    // BGK: f <- (1 - omega) f + omega feq; with omega = 1 that is feq itself.
    static_assert(RelaxationFactor == 1.0f, "a partial relaxation must blend in the old populations");
    CellLanes feq;
    LaneEquilibrium(density, ux, uy, uz, feq);
    StoreLanes(feq, cell.populations);
    return density;
}

constexpr int FloatsPerCell = sizeof(LatticeCell) / sizeof(float);
constexpr std::uint32_t AllDirections = (1u << LatticeDirectionCount) - 1;

// Distance, in floats, from population d of a cell to population d of its
// neighbour along e_d, on the full-size grid.
constexpr auto InteriorPushOffsets = [] {
    struct { int offsets[LatticeDirectionCount]; } table{};
    constexpr int n = FluidFlow::GridSize;
    for (int d = 0; d < LatticeDirectionCount; ++d) {
        const int cells = LatticeDirections[d][0] + n * (LatticeDirections[d][1] + n * LatticeDirections[d][2]);
        table.offsets[d] = cells * FloatsPerCell + d;
    }
    return table;
}();

// The 27 pushes of an interior cell of the full-size grid, unrolled so that each
// is one store at a fixed displacement.
template <std::size_t... d>
[[gnu::always_inline]] inline void PushInterior(const float* source, float* target, std::index_sequence<d...>)
{
    ((target[InteriorPushOffsets.offsets[d]] = source[d]), ...);
}

// Bit d is set when the step along direction d leaves a cell on the grid, for
// one axis and by where the cell lies on it (see Where).
constexpr auto StaysOnGrid = [] {
    struct { std::uint32_t masks[3][4]; } table{};
    for (int axis = 0; axis < 3; ++axis) {
        for (int where = 0; where < 4; ++where) {
            for (int d = 0; d < LatticeDirectionCount; ++d) {
                const int e = LatticeDirections[d][axis];
                const bool stays = (e != -1 || (where & 1) != 0) && (e != 1 || (where & 2) != 0);
                table.masks[axis][where] |= stays ? 1u << d : 0u;
            }
        }
    }
    return table;
}();

// Bit 0: the coordinate is above 0; bit 1: it is below the last.
inline int Where(int coordinate, int count)
{
    return int(coordinate > 0) | int(coordinate < count - 1) << 1;
}

// Cells from a cell to its neighbour along each direction.
struct NeighbourOffsets {
    explicit NeighbourOffsets(const FluidFlow& flow)
    {
        for (int d = 0; d < LatticeDirectionCount; ++d) {
            const std::int32_t* e = LatticeDirections[d];
            cells[d] = e[0] + flow.nx * (e[1] + flow.ny * e[2]);
        }
    }
    int cells[LatticeDirectionCount];
};

// Pushes population d of `source` into slot d of the neighbour along e_d, for
// each direction d set in `kept`; `target` is the source's own index in nextCells.
[[gnu::always_inline]] inline void PushKept(const float* source, LatticeCell* target, const NeighbourOffsets& offsets,
                                            std::uint32_t kept)
{
    for (int d = 0; d < LatticeDirectionCount; ++d) {
        if ((kept >> d & 1u) != 0) target[offsets.cells[d]].populations[d] = source[d];
    }
}

// Collides and pushes the row of cells (0 to nx - 1, y, z). Along a row the
// set of dropped pushes changes only at the two ends, so the tests of the face
// cells' pushes are predicted well; interior cells skip them.
__attribute__((target_clones("default", "avx2", "avx512f")))
void CollideAndPushRow(FluidFlow& flow, int y, int z)
{
    const int nx = flow.nx;
    const bool fullSize = nx == FluidFlow::GridSize && flow.ny == FluidFlow::GridSize;
    const NeighbourOffsets offsets(flow);
    const std::uint32_t rowKept = StaysOnGrid.masks[1][Where(y, flow.ny)] & StaysOnGrid.masks[2][Where(z, flow.nz)];
    const int first = flow.CellIndex(0, y, z);
    LatticeCell* const cells = flow.currentCells + first;
    LatticeCell* const next = flow.nextCells + first;
    float* const density = flow.densityField + first;
    VelocityEntry* const velocity = flow.velocityField + first;
    for (int x = 0; x < nx; ++x) {
        density[x] = CollideCell(cells[x], velocity[x]);
        const std::uint32_t kept = rowKept & StaysOnGrid.masks[0][Where(x, nx)];
        if (kept == AllDirections && fullSize) {
            PushInterior(cells[x].populations, next[x].populations, std::make_index_sequence<LatticeDirectionCount>());
        } else {
            PushKept(cells[x].populations, next + x, offsets, kept);
        }
    }
}

}  // namespace

void FluidFlow::Step()
{
    if (currentCells != nullptr) {
        for (int z = 0; z < nz; ++z) {
            for (int y = 0; y < ny; ++y) CollideAndPushRow(*this, y, z);
        }
    }
    std::swap(currentCells, nextCells);
}

float FluidFlow::Collide(LatticeCell& cell, VelocityEntry& velocityOut)
{
    return CollideCell(cell, velocityOut);
}

void FluidFlow::StreamCell(int x, int y, int z)
{
    const std::uint32_t kept = StaysOnGrid.masks[0][Where(x, nx)] & StaysOnGrid.masks[1][Where(y, ny)]
                             & StaysOnGrid.masks[2][Where(z, nz)];
    const int i = CellIndex(x, y, z);
    PushKept(currentCells[i].populations, nextCells + i, NeighbourOffsets(*this), kept);
}
