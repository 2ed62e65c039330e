// The fluid in the tank: a 24 x 24 x 24 D3Q27 lattice-Boltzmann grid with two
// population buffers, and the density and velocity fields each step derives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "LatticeModel.h"

enum CellKind : std::int32_t {
    Fluid = 1,  // collides and streams as fluid
    Solid = 2,  // wall or obstacle: reflects what enters it
};

struct LatticeCell {
    float populations[LatticeDirectionCount];  // f_i, in direction order
    CellKind kind;
};

static_assert(sizeof(LatticeCell) == 112);
static_assert(offsetof(LatticeCell, populations) == 0);
static_assert(offsetof(LatticeCell, kind) == 108);

// One cell's velocity, in cells per time step. w is padding that nothing writes
// or reads; it keeps every entry on 16 bytes.
struct alignas(16) VelocityEntry {
    float x, y, z, w;
};

static_assert(sizeof(VelocityEntry) == 16);

// A velocity to impose on a cell, in cells per time step.
struct LatticeVelocity {
    float x, y, z;
};

// BGK relaxation factor omega: 1 relaxes every fluid cell fully to equilibrium.
inline constexpr float RelaxationFactor = 1.0f;

class FluidFlow {
public:
    static constexpr int GridSize = 24;                                    // cells per axis
    static constexpr int CellCount = GridSize * GridSize * GridSize;       // 13 824

    virtual ~FluidFlow();

    // Allocates the grid and resets it. On an allocation failure the grid stays
    // empty (dimensions 0, null arrays) and the result is false.
    bool Create();
    // Both buffers back to a closed tank at rest: face cells Solid, inner cells
    // Fluid. The density and velocity fields keep their contents.
    void Reset();
    // Frees the arrays; the dimensions stay. Safe to repeat and before Create.
    virtual void Release();
    // One time step: collide and push every cell, then exchange the buffers.
    // The fields then describe the grid as it was before the step. A grid
    // without arrays (never created, failed or released) only exchanges the
    // null references.
    void Step();

    int CellIndex(int x, int y, int z) const { return x + nx * (y + ny * z); }

    static void SetCell(LatticeCell& cell, CellKind kind);
    static void ImposeVelocity(LatticeCell& cell, LatticeVelocity velocity);
    // Density of the cell; its velocity goes to x, y and z of velocityOut.
    static float ComputeMoments(const LatticeCell& cell, VelocityEntry& velocityOut);

    // Collides one cell of currentCells in place and returns its density (0 for
    // Solid cells); velocityOut is the cell's velocityField entry.
    float Collide(LatticeCell& cell, VelocityEntry& velocityOut);
    // Pushes the populations of cell (x, y, z) of currentCells into its
    // neighbours in nextCells; pushes off the grid are dropped.
    void StreamCell(int x, int y, int z);

    std::int32_t nx = 0;
    std::int32_t ny = 0;
    std::int32_t nz = 0;
    float* densityField = nullptr;
    VelocityEntry* velocityField = nullptr;
    LatticeCell* currentCells = nullptr;
    LatticeCell* nextCells = nullptr;
};
