// PNG decoding to 8-bit RGBA through libspng, independent of the device so that
// the fuzz target and the tests use it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct RgbaImage {
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> pixels; // R, G, B, A per pixel, rows top first, no padding
};

// Images above this many pixels on either side are refused: four times the
// largest texture the program loads, and 64 MiB decoded at most.
constexpr uint32_t PngMaxSide = 4096;

// Any PNG colour type and bit depth, with tRNS transparency applied; nullopt
// for anything that is not a complete, undamaged PNG within the size limit.
std::optional<RgbaImage> DecodePng(const void* data, size_t size);
