// Writes small PNG files with libspng's encoder, for the texture loader's tests.
#pragma once

#include <cstdint>
#include <vector>

struct TestPngSpec {
    uint32_t width;
    uint32_t height;
    uint8_t colorType;                // SPNG_COLOR_TYPE_*
    std::vector<uint8_t> pixels;      // rows in the colour type's 8-bit layout
    std::vector<uint8_t> palette;     // R, G, B per entry (indexed images)
    std::vector<uint8_t> paletteAlpha; // tRNS alpha per palette entry
};

std::vector<uint8_t> EncodeTestPng(const TestPngSpec& spec);
