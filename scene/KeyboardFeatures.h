// The five keys that change the running flow: Z starts over, X switches an
// inflow at five fixed cells, C, V and B switch the horizontal wall, the
// vertical wall and the sphere. Applied once per frame, before the grid's step.
#pragma once

#include <cstdint>

#include "FluidFlow.h"

// One bit per key, in the order in which the keys are read.
enum FeatureKeys : std::uint32_t {
    ResetKeyBit          = 0x01,  // Z
    InflowKeyBit         = 0x02,  // X
    HorizontalWallKeyBit = 0x04,  // C
    VerticalWallKeyBit   = 0x08,  // V
    SphereKeyBit         = 0x10,  // B
    RepaintKeyBits       = 0x1D,  // Z, C, V, B: their going down repaints the obstacles
};

struct FeatureKey {
    FeatureKeys bit;
    int virtualKey;
};

inline constexpr FeatureKey FeatureKeyCodes[] = {
    {ResetKeyBit,          0x5A},  // Z
    {InflowKeyBit,         0x58},  // X
    {HorizontalWallKeyBit, 0x43},  // C
    {VerticalWallKeyBit,   0x56},  // V
    {SphereKeyBit,         0x42},  // B
};

// A cell the inflow drives, and the velocity imposed on it, in cells per time step.
struct InflowCell {
    int x, y, z;
    LatticeVelocity velocity;
};

// In the order in which the cells are driven.
inline constexpr InflowCell InflowCells[] = {
    {16, 16, 16, {-0.2f,      -0.2f,   0.2f}},
    { 4,  4,  4, { 0.2f,      -0.04f,  0.0f}},
    { 4, 16, 12, { 0.009375f,  0.0125f, 0.0f}},
    { 4, 16,  2, { 0.0f,      -0.025f, 0.0f}},
    {20,  4,  2, { 0.0625f,    0.125f, 0.0f}},
};

// The obstacle regions, in grid cells, all ranges inclusive. The cells that the
// two walls share, (12, 8, z) for z from 5 to 19, belong to the horizontal wall.
constexpr bool InHorizontalWall(int x, int y, int z)
{
    return y == 8 && 1 <= x && x <= 22 && 5 <= z && z <= 22;
}

constexpr bool InVerticalWall(int x, int y, int z)
{
    return x == 12 && 1 <= y && y <= 20 && 1 <= z && z <= 19;
}

// Radius 5 around (17, 15, 7), compared exactly and strictly.
constexpr bool InSphere(int x, int y, int z)
{
    return (x - 17) * (x - 17) + (y - 15) * (y - 15) + (z - 7) * (z - 7) < 25;
}

// The FeatureKeys word of the previous frame; 0 at start.
extern std::uint32_t previousKeyBits;
// Each flips when its key goes down; all start false and nothing resets them.
extern bool inflowEnabled;
extern bool horizontalWallEnabled;
extern bool verticalWallEnabled;
extern bool sphereEnabled;

// Reads the keys and edits the grid and the tracers of Simulation.h.
void ApplyKeyboardFeatures();
// Puts every cell of the three obstacle regions back to rest, Solid where its
// obstacle's flag is on and Fluid where it is off; other cells stay as they are.
void PaintObstacles();
