// One lattice-Boltzmann time step: every cell collides in place (BGK towards the
// equilibrium, or bounce-back in walls) and pushes its populations into the
// other buffer in the same pass; then the buffers change roles.
//
// Speed: on x86 the step is built three times, for SSE, AVX2 and AVX-512, each
// with cell vectors as wide as its registers, and the first step picks the
// widest the CPU runs. Interior cells have all 26 neighbours on the grid, so
// their pushes need no bound tests and go to fixed offsets; face cells test
// theirs, unrolled with the same fixed offsets.
// Collide and StreamCell, the per-cell operations, share this code and give
// the same bits.
#include "FluidFlow.h"

#include <cstdint>
#include <utility>

#include "CellLanes.h"
#include "StepLaneWidth.h"

namespace {

// A cell's populations and moments, read before its collision.
template <int Width>
struct CellState {
    CellLanesOf<Width> populations;
    float density, ux, uy, uz;
};

template <int Width>
[[gnu::always_inline]] inline void ReadCell(const LatticeCell& cell, CellState<Width>& state)
{
    LoadLanes(cell.populations, state.populations);
    Lanes4 sums;
    LaneSums(state.populations, sums);
    state.density = LaneMoments(sums, state.ux, state.uy, state.uz);
}

// The collision of a cell from what ReadCell found in it.
template <int Width>
[[gnu::always_inline]] inline float FinishCollision(LatticeCell& cell, const CellState<Width>& state,
                                                    VelocityEntry& velocityOut)
{
    if (cell.kind == Solid) {
        CellLanesOf<Width> bounced;
        LaneBounceBack(state.populations, bounced);
        StoreLanes(bounced, cell.populations);
        velocityOut.x = velocityOut.y = velocityOut.z = 0.0f;
        return 0.0f;
    }
    velocityOut.x = state.ux;
    velocityOut.y = state.uy;
    velocityOut.z = state.uz;
    // BGK: f <- (1 - omega) f + omega feq; with omega = 1 that is feq itself.
    static_assert(RelaxationFactor == 1.0f, "a partial relaxation must blend in the old populations");
    CellLanesOf<Width> feq;
    LaneEquilibrium(state.density, state.ux, state.uy, state.uz, feq);
    StoreLanes(feq, cell.populations);
    return state.density;
}

[[gnu::always_inline]] inline float CollideCell(LatticeCell& cell, VelocityEntry& velocityOut)
{
    CellState<PortableLaneWidth> state;
    ReadCell(cell, state);
    return FinishCollision(cell, state, velocityOut);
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

// The pushes of a face cell of the full-size grid: those in `kept` only, each at
// its fixed displacement. Along a row the set changes only at the ends, so each
// test is predicted.
template <std::size_t... d>
[[gnu::always_inline]] inline void PushFaceCell(const float* source, float* target, std::uint32_t kept,
                                                std::index_sequence<d...>)
{
    (((kept >> d & 1u) != 0 ? void(target[InteriorPushOffsets.offsets[d]] = source[d]) : void()), ...);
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
template <int Width>
[[gnu::always_inline]] inline void CollideAndPushRow(FluidFlow& flow, int y, int z)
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
    // Always inlined: out of line, the lambda would be compiled without the
    // target of the step's width.
    const auto finish = [&](int x, const CellState<Width>& state) __attribute__((always_inline)) {
        density[x] = FinishCollision(cells[x], state, velocity[x]);
        const std::uint32_t kept = rowKept & StaysOnGrid.masks[0][Where(x, nx)];
        if (kept == AllDirections && fullSize) {
            PushInterior(cells[x].populations, next[x].populations, std::make_index_sequence<LatticeDirectionCount>());
        } else if (fullSize) {
            PushFaceCell(cells[x].populations, next[x].populations, kept,
                         std::make_index_sequence<LatticeDirectionCount>());
        } else {
            PushKept(cells[x].populations, next + x, offsets, kept);
        }
    };
    if (nx == 0) return;
    CellState<Width> state;
    ReadCell(cells[0], state);
    for (int x = 0; x + 1 < nx; ++x) {
        // The next cell is read before this cell's equilibrium, so that the two
        // long dependency chains overlap. A cell's collision and pushes never
        // touch the next cell of currentCells.
        CellState<Width> nextState;
        ReadCell(cells[x + 1], nextState);
        finish(x, state);
        state = nextState;
    }
    finish(nx - 1, state);
}

// One row function a width, flattened so that all the cell code takes its
// target. A row a call keeps the loop over rows out of the registers the
// cells need.
using RowFunction = void (*)(FluidFlow&, int y, int z);

#if defined(__x86_64__)
[[gnu::target("avx512f"), gnu::flatten]] void CollideAndPushRowSixteen(FluidFlow& flow, int y, int z)
{
    CollideAndPushRow<16>(flow, y, z);
}

[[gnu::target("avx2"), gnu::flatten]] void CollideAndPushRowEight(FluidFlow& flow, int y, int z)
{
    CollideAndPushRow<8>(flow, y, z);
}

[[gnu::flatten]] void CollideAndPushRowFour(FluidFlow& flow, int y, int z)
{
    CollideAndPushRow<4>(flow, y, z);
}

RowFunction RowFor(StepLaneWidth width)
{
    switch (width) {
    case StepLaneWidth::Widest:
        if (__builtin_cpu_supports("avx512f")) return CollideAndPushRowSixteen;
        return __builtin_cpu_supports("avx2") ? CollideAndPushRowEight : CollideAndPushRowFour;
    case StepLaneWidth::Four:
        return CollideAndPushRowFour;
    case StepLaneWidth::Eight:
        return __builtin_cpu_supports("avx2") ? CollideAndPushRowEight : nullptr;
    case StepLaneWidth::Sixteen:
        return __builtin_cpu_supports("avx512f") ? CollideAndPushRowSixteen : nullptr;
    }
    return nullptr;
}
#else
[[gnu::flatten]] void CollideAndPushRowPortable(FluidFlow& flow, int y, int z)
{
    CollideAndPushRow<PortableLaneWidth>(flow, y, z);
}

RowFunction RowFor(StepLaneWidth width)
{
    return width == StepLaneWidth::Widest || width == StepLaneWidth::Sixteen ? CollideAndPushRowPortable : nullptr;
}
#endif

RowFunction& ChosenRow()
{
    static RowFunction chosen = RowFor(StepLaneWidth::Widest);
    return chosen;
}

}  // namespace

bool UseStepLaneWidth(StepLaneWidth width)
{
    const RowFunction row = RowFor(width);
    if (row == nullptr) return false;
    ChosenRow() = row;
    return true;
}

void FluidFlow::Step()
{
    if (currentCells != nullptr) {
        const RowFunction row = ChosenRow();
        for (int z = 0; z < nz; ++z) {
            for (int y = 0; y < ny; ++y) row(*this, y, z);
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
