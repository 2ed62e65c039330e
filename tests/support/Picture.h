// A picture as the tests look at it: 0xAARRGGBB a pixel (the back buffer's
// A8R8G8B8; opaque for pixels read off the screen), top row first.
#pragma once

#include <cstdint>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
};
