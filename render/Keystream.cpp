// SFMT19937 (Saito and Matsumoto, "SIMD-oriented Fast Mersenne Twister", 2006),
// written word by word from the published recursion and parameter set.
#include "Keystream.h"

#include <bit>

Keystream keystream;

namespace {

constexpr int BlockCount = Keystream::StateWords / 4;  // N
constexpr int Pos1 = 122;                               // the block b of the recursion, ahead of a
constexpr int Sl1 = 18;                                 // bits, shift of each word left
constexpr int Sl2 = 8;                                  // bits (1 byte), shift of the whole block left
constexpr int Sr1 = 11;                                 // bits, shift of each word right
constexpr int Sr2 = 8;                                  // bits (1 byte), shift of the whole block right

constexpr std::uint32_t Masks[4] = {
    0xdfffffefu,  // MSK1
    0xddfecb7fu,  // MSK2
    0xbffaffffu,  // MSK3
    0xbffffff6u,  // MSK4
};

constexpr std::uint32_t Parity[4] = {
    0x00000001u,  // PARITY1
    0x00000000u,  // PARITY2
    0x00000000u,  // PARITY3
    0x13c9e684u,  // PARITY4
};

constexpr std::uint32_t InitMultiplier = 1812433253u;  // of the published initialisation

struct Block {
    std::uint32_t w[4];  // w[0] least significant
};

Block Load(const std::uint32_t* words)
{
    return {{words[0], words[1], words[2], words[3]}};
}

// The block as one 128-bit number shifted left (toward w[3]) by `bits`, 0 < bits < 32.
Block ShiftLeft128(const Block& in, int bits)
{
    return {{
        in.w[0] << bits,
        in.w[1] << bits | in.w[0] >> (32 - bits),
        in.w[2] << bits | in.w[1] >> (32 - bits),
        in.w[3] << bits | in.w[2] >> (32 - bits),
    }};
}

// The block as one 128-bit number shifted right (toward w[0]) by `bits`, 0 < bits < 32.
Block ShiftRight128(const Block& in, int bits)
{
    return {{
        in.w[0] >> bits | in.w[1] << (32 - bits),
        in.w[1] >> bits | in.w[2] << (32 - bits),
        in.w[2] >> bits | in.w[3] << (32 - bits),
        in.w[3] >> bits,
    }};
}

}  // namespace

void Keystream::Seed(std::uint32_t seed)
{
    state[0] = seed;
    for (int i = 1; i < StateWords; ++i)
        state[i] = InitMultiplier * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    index = StateWords;

    // Period certification: the state must not lie in the part of the space
    // whose period is short. If it does, flip the first parity bit.
    std::uint32_t inner = 0;
    for (int i = 0; i < 4; ++i)
        inner ^= state[i] & Parity[i];
    if (std::popcount(inner) % 2 == 1)
        return;
    for (int i = 0; i < 4; ++i) {
        if (Parity[i] != 0) {
            state[i] ^= 1u << std::countr_zero(Parity[i]);
            return;
        }
    }
}

void Keystream::Regenerate()
{
    // c and d are the two blocks before k, cyclically, with their new values
    // once the pass has rewritten them.
    Block c = Load(&state[4 * (BlockCount - 2)]);
    Block d = Load(&state[4 * (BlockCount - 1)]);
    for (int k = 0; k < BlockCount; ++k) {
        const Block a = Load(&state[4 * k]);
        const Block b = Load(&state[4 * ((k + Pos1) % BlockCount)]);
        const Block x = ShiftLeft128(a, Sl2);
        const Block y = ShiftRight128(c, Sr2);
        Block next;
        for (int w = 0; w < 4; ++w)
            next.w[w] = a.w[w] ^ x.w[w] ^ ((b.w[w] >> Sr1) & Masks[w]) ^ y.w[w] ^ (d.w[w] << Sl1);
        for (int w = 0; w < 4; ++w)
            state[4 * k + w] = next.w[w];
        c = d;
        d = next;
    }
}

std::uint32_t Keystream::NextWord()
{
    if (index >= StateWords) {
        Regenerate();
        index = 0;
    }
    return state[index++];
}
