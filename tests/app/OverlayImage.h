// The overlay image the program carries, for comparing pictures with it.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int OverlayWidth = 448;   // texels
inline constexpr int OverlayHeight = 128;

// The embedded image deciphered and decoded: RGBA, top row first; empty when it
// cannot be decoded.
std::vector<unsigned char> OverlayRgba();
