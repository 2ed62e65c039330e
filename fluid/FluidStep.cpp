// One lattice-Boltzmann time step: every cell collides in place (BGK towards the
// equilibrium, or bounce-back in walls) and pushes its populations into the
// other buffer in the same pass; then the buffers change roles.
#include "FluidFlow.h"

#include <utility>

#include "CellMoments.h"

void FluidFlow::Step()
{
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                const int i = CellIndex(x, y, z);
                densityField[i] = Collide(currentCells[i], velocityField[i]);
                StreamCell(x, y, z);
            }
        }
    }
    std::swap(currentCells, nextCells);
}

float FluidFlow::Collide(LatticeCell& cell, VelocityEntry& velocityOut)
{
    if (cell.kind == Solid) {
        const LatticeCell before = cell;
        for (int i = 0; i < LatticeDirectionCount; ++i) {
            cell.populations[i] = before.populations[OppositeDirection[i]];
        }
        velocityOut.x = velocityOut.y = velocityOut.z = 0.0f;
        return 0.0f;
    }
    const float density = ComputeMoments(cell, velocityOut);
    const float ux = velocityOut.x;
    const float uy = velocityOut.y;
    const float uz = velocityOut.z;
    for (int i = 0; i < LatticeDirectionCount; ++i) {
        const float f = cell.populations[i];
        cell.populations[i] = (1.0f - RelaxationFactor) * f + RelaxationFactor * Equilibrium(i, density, ux, uy, uz);
    }
    return density;
}

void FluidFlow::StreamCell(int x, int y, int z)
{
    const LatticeCell& source = currentCells[CellIndex(x, y, z)];
    for (int d = 0; d < LatticeDirectionCount; ++d) {
        const int tx = x + LatticeDirections[d][0];
        const int ty = y + LatticeDirections[d][1];
        const int tz = z + LatticeDirections[d][2];
        if (0 <= tx && tx < nx && 0 <= ty && ty < ny && 0 <= tz && tz < nz) {
            nextCells[CellIndex(tx, ty, tz)].populations[d] = source.populations[d];
        }
    }
}
