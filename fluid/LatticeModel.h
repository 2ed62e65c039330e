// The D3Q27 lattice: the 27 velocity directions, their weights and reflections,
// with compile-time checks of the properties the collision relies on.
#pragma once

#include <cstdint>

inline constexpr int LatticeDirectionCount = 27;

// Direction vectors (x, y, z), in cells per time step. Opposite directions sit
// side by side, so every odd direction i is reflected by i + 1.
inline constexpr std::int32_t LatticeDirections[LatticeDirectionCount][3] = {
    // rest
    { 0,  0,  0},  //  0
    // faces
    { 1,  0,  0},  //  1
    {-1,  0,  0},  //  2
    { 0,  1,  0},  //  3
    { 0, -1,  0},  //  4
    { 0,  0,  1},  //  5
    { 0,  0, -1},  //  6
    // edges
    { 1,  1,  0},  //  7
    {-1, -1,  0},  //  8
    { 1, -1,  0},  //  9
    {-1,  1,  0},  // 10
    { 1,  0,  1},  // 11
    {-1,  0, -1},  // 12
    { 1,  0, -1},  // 13
    {-1,  0,  1},  // 14
    { 0,  1,  1},  // 15
    { 0, -1, -1},  // 16
    { 0,  1, -1},  // 17
    { 0, -1,  1},  // 18
    // corners
    { 1,  1,  1},  // 19
    {-1, -1, -1},  // 20
    {-1,  1,  1},  // 21
    { 1, -1, -1},  // 22
    { 1, -1,  1},  // 23
    {-1,  1, -1},  // 24
    {-1, -1,  1},  // 25
    { 1,  1, -1},  // 26
};

// Each weight is the float nearest to its fraction (a correctly rounded quotient).
inline constexpr float LatticeWeights[LatticeDirectionCount] = {
    // rest
    8.0f / 27.0f,   //  0
    // faces
    2.0f / 27.0f,   //  1
    2.0f / 27.0f,   //  2
    2.0f / 27.0f,   //  3
    2.0f / 27.0f,   //  4
    2.0f / 27.0f,   //  5
    2.0f / 27.0f,   //  6
    // edges
    1.0f / 54.0f,   //  7
    1.0f / 54.0f,   //  8
    1.0f / 54.0f,   //  9
    1.0f / 54.0f,   // 10
    1.0f / 54.0f,   // 11
    1.0f / 54.0f,   // 12
    1.0f / 54.0f,   // 13
    1.0f / 54.0f,   // 14
    1.0f / 54.0f,   // 15
    1.0f / 54.0f,   // 16
    1.0f / 54.0f,   // 17
    1.0f / 54.0f,   // 18
    // corners
    1.0f / 216.0f,  // 19
    1.0f / 216.0f,  // 20
    1.0f / 216.0f,  // 21
    1.0f / 216.0f,  // 22
    1.0f / 216.0f,  // 23
    1.0f / 216.0f,  // 24
    1.0f / 216.0f,  // 25
    1.0f / 216.0f,  // 26
};

// The direction of -e_i: bounce-back sends population i out along it.
inline constexpr std::int32_t OppositeDirection[LatticeDirectionCount] = {
    // rest
     0,  //  0
    // faces
     2,  //  1
     1,  //  2
     4,  //  3
     3,  //  4
     6,  //  5
     5,  //  6
    // edges
     8,  //  7
     7,  //  8
    10,  //  9
     9,  // 10
    12,  // 11
    11,  // 12
    14,  // 13
    13,  // 14
    16,  // 15
    15,  // 16
    18,  // 17
    17,  // 18
    // corners
    20,  // 19
    19,  // 20
    22,  // 21
    21,  // 22
    24,  // 23
    23,  // 24
    26,  // 25
    25,  // 26
};

namespace LatticeChecks {

constexpr double Absolute(double v) { return v < 0 ? -v : v; }

// The float weights sum to 1 + 2^-27; anything beyond a few float roundings is a typo.
constexpr bool WeightsSumToOne()
{
    double sum = 0;
    for (float w : LatticeWeights) sum += w;
    return Absolute(sum - 1.0) < 1e-7;
}

constexpr bool OppositesPointBack()
{
    for (int i = 0; i < LatticeDirectionCount; ++i) {
        const int o = OppositeDirection[i];
        if (OppositeDirection[o] != i) return false;
        for (int a = 0; a < 3; ++a) {
            if (LatticeDirections[o][a] != -LatticeDirections[i][a]) return false;
        }
    }
    return true;
}

// sum_i w_i e_ia e_ib = delta_ab / 3 (the lattice speed of sound squared), which
// makes the equilibrium's momentum flux isotropic.
constexpr bool SecondMomentIsotropic()
{
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            double moment = 0;
            for (int i = 0; i < LatticeDirectionCount; ++i) {
                moment += double(LatticeWeights[i]) * LatticeDirections[i][a] * LatticeDirections[i][b];
            }
            if (Absolute(moment - (a == b ? 1.0 / 3.0 : 0.0)) > 1e-7) return false;
        }
    }
    return true;
}

}  // namespace LatticeChecks

static_assert(LatticeChecks::WeightsSumToOne());
static_assert(LatticeChecks::OppositesPointBack());
static_assert(LatticeChecks::SecondMomentIsotropic());
