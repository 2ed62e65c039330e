// Density and velocity of one cell, summed in a fixed lane order. The scalar
// operations and the vectorised step both use this one definition, so they
// round identically and give the same bits.
#pragma once

#include "LatticeModel.h"

// 27 populations padded with zeros to four groups of eight lanes.
inline constexpr int MomentLaneCount = 32;

struct MomentLanes {
    float x[MomentLaneCount];       // e_i components as floats, 0 in the padding
    float y[MomentLaneCount];
    float z[MomentLaneCount];
    float weight[MomentLaneCount];  // w_i, 0 in the padding
};

inline constexpr MomentLanes LatticeLanes = [] {
    MomentLanes lanes{};
    for (int i = 0; i < LatticeDirectionCount; ++i) {
        lanes.x[i] = float(LatticeDirections[i][0]);
        lanes.y[i] = float(LatticeDirections[i][1]);
        lanes.z[i] = float(LatticeDirections[i][2]);
        lanes.weight[i] = LatticeWeights[i];
    }
    return lanes;
}();

// Sum of 32 lanes: eight partial sums over lanes j, j+8, j+16, j+24, then halved
// three times, the order of a reduction in eight-wide vector registers.
inline float LaneSum(const float* lanes)
{
    float partial[8];
    for (int j = 0; j < 8; ++j) {
        partial[j] = ((lanes[j] + lanes[j + 8]) + lanes[j + 16]) + lanes[j + 24];
    }
    for (int j = 0; j < 4; ++j) partial[j] += partial[j + 4];
    for (int j = 0; j < 2; ++j) partial[j] += partial[j + 2];
    return partial[0] + partial[1];
}

// Returns the density (sum of the populations) and writes the velocity, momentum
// times 1/density, in cells per time step. A cell without mass has no defined
// velocity; it gets (0, 0, 0) rather than a division by zero.
inline float CellMoments(const float* populations, float& ux, float& uy, float& uz)
{
    float f[MomentLaneCount], fx[MomentLaneCount], fy[MomentLaneCount], fz[MomentLaneCount];
    for (int i = 0; i < LatticeDirectionCount; ++i) f[i] = populations[i];
    for (int i = LatticeDirectionCount; i < MomentLaneCount; ++i) f[i] = 0.0f;
    for (int i = 0; i < MomentLaneCount; ++i) {
        fx[i] = f[i] * LatticeLanes.x[i];
        fy[i] = f[i] * LatticeLanes.y[i];
        fz[i] = f[i] * LatticeLanes.z[i];
    }
    const float density = LaneSum(f);
    const float mx = LaneSum(fx);
    const float my = LaneSum(fy);
    const float mz = LaneSum(fz);
    if (density == 0.0f) {
        ux = uy = uz = 0.0f;
    } else {
        const float inverse = 1.0f / density;
        ux = mx * inverse;
        uy = my * inverse;
        uz = mz * inverse;
    }
    return density;
}
