// The process's one pseudo-random source, used only by the tracer: a linear
// congruential generator that yields integers from 0 to 32767.
#pragma once

#include <cstdint>

class Random15 {
public:
    // state = state * 214013 + 2531011 (mod 2^32); the draw is bits 16 to 30.
    int Next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFFu);
    }

    std::uint32_t state = 1;  // never reseeded: every run scatters the same particles
};

extern Random15 random15;
