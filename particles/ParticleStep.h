// The rules of one tracer step shared by the one-particle and the eight-particle
// versions of Advance: the step's scale and clamp, and which cell a position is in.
#pragma once

#include "FluidFlow.h"
#include "ParticleAdvection.h"

// The velocity, in cells per time step, is multiplied by both factors in turn
// into the step of one frame, in cells.
inline constexpr float VelocityScale = 50.0f;
inline constexpr float StepScale = 2.5f;
inline constexpr float MaxStepLength = 4.0f;  // cells
inline constexpr float MaxStepLengthSquared = MaxStepLength * MaxStepLength;

// The cell of a coordinate is its truncation toward zero. These tests look at
// the float itself, so that a NaN, an infinity or a value beyond the int range
// is never converted: it simply fails them.
inline constexpr float InteriorLow = 1.0f;    // cells 1 to 22: [1, 23)
inline constexpr float InteriorHigh = 23.0f;
inline constexpr float GridLow = -1.0f;       // cells 0 to 23: (-1, 24); (-1, 0) truncates to 0
inline constexpr float GridHigh = float(FluidFlow::GridSize);

inline bool InInterior(float c)
{
    return c >= InteriorLow && c < InteriorHigh;
}

inline bool InGrid(float c)
{
    return c > GridLow && c < GridHigh;
}

inline bool InInterior(const ParticlePosition& p)
{
    return InInterior(p.x) && InInterior(p.y) && InInterior(p.z);
}

inline bool InGrid(const ParticlePosition& p)
{
    return InGrid(p.x) && InGrid(p.y) && InGrid(p.z);
}

// Only for positions inside the grid.
inline int CellIndexOf(const FluidFlow& grid, const ParticlePosition& p)
{
    return grid.CellIndex(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z));
}
