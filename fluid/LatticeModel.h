// The D3Q27 lattice: the 27 velocity directions, their weights and reflections,
// and the equilibrium distribution shared by every operation on the grid.
#pragma once

#include <cstdint>

inline constexpr int LatticeDirectionCount = 27;

// Direction vectors (x, y, z), in cells per time step. Opposite directions sit
// side by side, so every odd direction i is reflected by i + 1.
inline constexpr std::int32_t LatticeDirections[LatticeDirectionCount][3] = {
    // rest
    { 0,  0,  0},
    // faces
    { 1,  0,  0}, {-1,  0,  0},
    { 0,  1,  0}, { 0, -1,  0},
    { 0,  0,  1}, { 0,  0, -1},
    // edges
    { 1,  1,  0}, {-1, -1,  0},
    { 1, -1,  0}, {-1,  1,  0},
    { 1,  0,  1}, {-1,  0, -1},
    { 1,  0, -1}, {-1,  0,  1},
    { 0,  1,  1}, { 0, -1, -1},
    { 0,  1, -1}, { 0, -1,  1},
    // corners
    { 1,  1,  1}, {-1, -1, -1},
    {-1,  1,  1}, { 1, -1, -1},
    { 1, -1,  1}, {-1,  1, -1},
    {-1, -1,  1}, { 1,  1, -1},
};

// Each weight is the float nearest to its fraction.
inline constexpr float LatticeWeights[LatticeDirectionCount] = {
    // rest
    8.0f / 27.0f,
    // faces
    2.0f / 27.0f,  2.0f / 27.0f,
    2.0f / 27.0f,  2.0f / 27.0f,
    2.0f / 27.0f,  2.0f / 27.0f,
    // edges
    1.0f / 54.0f,  1.0f / 54.0f,
    1.0f / 54.0f,  1.0f / 54.0f,
    1.0f / 54.0f,  1.0f / 54.0f,
    1.0f / 54.0f,  1.0f / 54.0f,
    1.0f / 54.0f,  1.0f / 54.0f,
    1.0f / 54.0f,  1.0f / 54.0f,
    // corners
    1.0f / 216.0f, 1.0f / 216.0f,
    1.0f / 216.0f, 1.0f / 216.0f,
    1.0f / 216.0f, 1.0f / 216.0f,
    1.0f / 216.0f, 1.0f / 216.0f,
};

inline constexpr std::int32_t OppositeDirection[LatticeDirectionCount] = {
    // rest
    0,
    // faces
    2,  1,
    4,  3,
    6,  5,
    // edges
    8,  7,
    10, 9,
    12, 11,
    14, 13,
    16, 15,
    18, 17,
    // corners
    20, 19,
    22, 21,
    24, 23,
    26, 25,
};
