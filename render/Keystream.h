// The keystream that enciphers the embedded resources: the 32-bit outputs of the
// SIMD-oriented Fast Mersenne Twister SFMT19937 (Saito and Matsumoto, 2006),
// with its published parameter set.
#pragma once

#include <cstdint>

class Keystream {
public:
    static constexpr int StateWords = 624;  // 156 blocks of 128 bits

    // Fills the state from the seed by the published initialisation and
    // certifies the period; the next NextWord regenerates first.
    void Seed(std::uint32_t seed);
    // Replaces all 156 blocks by the next generation, in place.
    void Regenerate();
    std::uint32_t NextWord();

    // Block k is words 4k to 4k + 3, word 4k its least significant 32 bits.
    std::uint32_t state[StateWords] = {};
    std::int32_t index = 0;  // output words already taken from the state; 624 = regenerate first
};

extern Keystream keystream;
