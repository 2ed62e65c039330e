// Test helpers: edits of the grid as the keyboard features make them (every edit
// to both buffers, currentCells first), and a grid with flow and obstacles.
#pragma once

#include "FluidFlow.h"

inline void MakeSolid(FluidFlow& flow, int x, int y, int z)
{
    const int i = flow.CellIndex(x, y, z);
    FluidFlow::SetCell(flow.currentCells[i], Solid);
    FluidFlow::SetCell(flow.nextCells[i], Solid);
}

inline void Drive(FluidFlow& flow, int x, int y, int z, LatticeVelocity velocity)
{
    const int i = flow.CellIndex(x, y, z);
    flow.currentCells[i].kind = Fluid;
    flow.nextCells[i].kind = Fluid;
    FluidFlow::ImposeVelocity(flow.currentCells[i], velocity);
    FluidFlow::ImposeVelocity(flow.nextCells[i], velocity);
}

// A wall across part of the tank, a small block, and a jet of fast fluid aimed at them.
inline void AddObstaclesAndFlow(FluidFlow& flow)
{
    for (int z = 4; z < 18; ++z) {
        for (int y = 3; y < 15; ++y) MakeSolid(flow, 14, y, z);
    }
    for (int z = 8; z < 11; ++z) {
        for (int y = 16; y < 19; ++y) {
            for (int x = 6; x < 9; ++x) MakeSolid(flow, x, y, z);
        }
    }
    for (int z = 5; z < 19; ++z) {
        for (int y = 5; y < 19; ++y) {
            for (int x = 2; x < 5; ++x) Drive(flow, x, y, z, {0.12f, 0.03f * float(y - 12) / 7, -0.05f});
        }
    }
}
