// The closing summary of tankflow-sim, also the project's quick performance check:
// frames, the lattice step's speed in MLUPS (million lattice-cell updates a second),
// the tracer step's time per particle, the mass and its drift, the largest speed
// and the number of non-finite values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "SimRun.h"

struct SimSummary {
    RunTotals totals;
    int cellCount = 0;
    std::uint32_t particleCount = 0;
    double initialMass = 0;  // LatticeMass after Create
    double finalMass = 0;    // LatticeMass after the last frame
    float largestSpeed = 0;  // cells per time step
    std::size_t nonFiniteCount = 0;
};

// Several lines, each a name and its figures, ending in a newline.
std::string FormatSummary(const SimSummary& summary);
