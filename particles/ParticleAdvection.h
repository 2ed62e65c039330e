// The tracer particles: 65 536 massless points carried through the tank by the
// grid's velocity field, respawned when they leave the interior or end up in a
// wall or obstacle. Each keeps the colour of the place where it was last put.
#pragma once

#include <cstdint>

#include "FluidFlow.h"

// A position in grid coordinates (one unit per cell). w is padding that keeps
// every entry on 16 bytes; nothing sets it or looks at it (Advance only copies
// it along with x, y and z).
struct alignas(16) ParticlePosition {
    float x, y, z, w;
};

static_assert(sizeof(ParticlePosition) == 16);

class ParticleAdvection {
public:
    // A whole number of the blocks that Advance moves in vector lanes; any
    // count works, as the particles of a partial last block go one at a time.
    static constexpr std::uint32_t ParticleCount = 65536;

    virtual ~ParticleAdvection();

    // Borrows the grid's velocity field and, for the kinds of its current
    // cells, the grid itself; allocates the arrays and scatters the particles.
    // If the grid holds no velocity field or an allocation fails, the tracer
    // stays empty (count 0, null arrays) and the result is false.
    bool Create(const FluidFlow& grid);
    // Places every particle anew and colours it; previousPositions stay as they are.
    void Scatter();
    // One advection step of every particle; reads the velocity field that the
    // grid's last Step wrote.
    void Advance();
    virtual void Release();

    const VelocityEntry* velocityField = nullptr;  // not owned
    ParticlePosition* positions = nullptr;
    ParticlePosition* previousPositions = nullptr;  // before the last move, or where respawned
    std::uint32_t* colors = nullptr;                // ARGB, alpha in the top byte
    std::uint32_t count = 0;
    const FluidFlow* grid = nullptr;  // not owned; its currentCells change with every Step

private:
    // Whether each cell of the grid's currentCells is Solid, copied at the start
    // of every Advance: one byte per cell instead of one 112-byte cell per look-up.
    // Three bytes of padding let the steps in lanes read each entry as an int.
    std::uint8_t solidCells[FluidFlow::CellCount + 3] = {};

    bool InSolidCell(const ParticlePosition& p) const;
    void Respawn(std::uint32_t i);
    void RespawnWhileSolid(std::uint32_t i);
    // The step of one particle; and the same step for blocks of particles in
    // vector lanes, which advances the leading particles in whole blocks and
    // returns how many; both give the same bits.
    void AdvanceOne(std::uint32_t i);
    std::uint32_t AdvanceInBlocks();
    friend struct ParticleLanes;
};
