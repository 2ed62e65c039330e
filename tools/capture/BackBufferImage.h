// The device's back buffer read back into memory: the picture the program is
// about to present.
#pragma once

#include <cstdint>
#include <vector>

#include "d3d9.h"

struct BackBufferImage {
    int width = 0;   // pixels
    int height = 0;
    std::vector<std::uint32_t> pixels;  // A8R8G8B8, top row first, no padding
};

// Locks the back buffer read-only and copies it into image (its storage is kept
// from call to call, so a frame allocates nothing once the size is known). False,
// with the image emptied, when the device gives no readable back buffer.
bool ReadBackBuffer(IDirect3DDevice9* device, BackBufferImage& image);
