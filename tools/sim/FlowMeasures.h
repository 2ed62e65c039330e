// What tankflow-sim measures on the grid and the tracers: the mass that the lattice
// step conserves, the largest speed and the values that are not finite.
#pragma once

#include <cstddef>

#include "FluidFlow.h"
#include "ParticleAdvection.h"

// The sum, over every cell of currentCells, Solid cells included, of each
// population that the last push delivered: every slot but those of face cells
// whose direction points in from outside the grid, which keep stale copies. On a
// closed grid the step keeps this sum up to float rounding; the keys change it
// (a repaint puts cells back to rest, a reset the whole grid). Summed in double.
double LatticeMass(const FluidFlow& flow);

// The largest length of a velocityField entry, in cells per time step.
float LargestSpeed(const FluidFlow& flow);

// How many of the values written by the last frame are NaN or infinite: densities,
// velocities (x, y, z), and the tracers' positions and previous positions (x, y, z).
std::size_t CountNonFinite(const FluidFlow& flow, const ParticleAdvection& tracer);
