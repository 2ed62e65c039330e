// The arithmetic of one cell, done on two sixteen-float vectors that hold the 27
// populations and five zero lanes: the density and velocity (moments), the
// equilibrium populations and the bounce-back. Every operation on cells uses
// these functions, so the vectorised step and the single-cell operations round
// identically and give the same bits.
//
// GCC vector extensions keep this portable: the compiler emits SSE for plain
// x86-64, and AVX2 or AVX-512 in the step's target clones. Vectors are passed
// by reference only, which keeps the calling convention the same for every target.
#pragma once

#include <cstring>
#include <utility>

#include "LatticeModel.h"

using Lanes16 = float __attribute__((vector_size(64)));
using Lanes8 = float __attribute__((vector_size(32)));
using Lanes4 = float __attribute__((vector_size(16)));

// Lanes 0 to 15 in v[0], 16 to 31 in v[1]; lane i holds population i, lanes 27
// to 31 hold zeros.
struct CellLanes {
    Lanes16 v[2];
};

// A table of 27 per-direction values laid out as lanes, zero in the padding.
// Kept as floats (vectors in constant expressions are not portable) and loaded
// into vectors where used.
struct LaneTable {
    alignas(64) float lanes[32];
};

inline constexpr auto MakeLaneTable = [](auto valueOfDirection) {
    LaneTable table{};
    for (int i = 0; i < LatticeDirectionCount; ++i) table.lanes[i] = valueOfDirection(i);
    return table;
};

inline constexpr LaneTable LaneDirectionX = MakeLaneTable([](int i) { return float(LatticeDirections[i][0]); });
inline constexpr LaneTable LaneDirectionY = MakeLaneTable([](int i) { return float(LatticeDirections[i][1]); });
inline constexpr LaneTable LaneDirectionZ = MakeLaneTable([](int i) { return float(LatticeDirections[i][2]); });
inline constexpr LaneTable LaneWeight = MakeLaneTable([](int i) { return LatticeWeights[i]; });

[[gnu::always_inline]] inline void LoadTable(const LaneTable& table, CellLanes& lanes)
{
    std::memcpy(&lanes.v[0], table.lanes, sizeof(Lanes16));
    std::memcpy(&lanes.v[1], table.lanes + 16, sizeof(Lanes16));
}

[[gnu::always_inline]] inline void LoadLanes(const float* populations, CellLanes& f)
{
    std::memcpy(&f.v[0], populations, sizeof(Lanes16));
    Lanes8 middle;
    Lanes4 tail;  // populations 24 to 26; the fourth float is the cell's kind, masked off
    std::memcpy(&middle, populations + 16, sizeof middle);
    std::memcpy(&tail, populations + 24, sizeof tail);
    const Lanes4 zero{};
    const Lanes8 last = __builtin_shufflevector(tail, zero, 0, 1, 2, 4, 4, 4, 4, 4);
    f.v[1] = __builtin_shufflevector(middle, last, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// Writes populations 0 to 26 and leaves what follows them (the kind) alone.
[[gnu::always_inline]] inline void StoreLanes(const CellLanes& f, float* populations)
{
    // Stored from registers in pieces: a copy through memory would stall on
    // forwarding a wide store to narrower loads.
    const Lanes8 middle = __builtin_shufflevector(f.v[1], f.v[1], 0, 1, 2, 3, 4, 5, 6, 7);
    const Lanes4 tail = __builtin_shufflevector(f.v[1], f.v[1], 8, 9, 10, 11);
    const float last = tail[2];
    std::memcpy(populations, &f.v[0], sizeof(Lanes16));
    std::memcpy(populations + 16, &middle, sizeof middle);
    std::memcpy(populations + 24, &tail, 2 * sizeof(float));
    std::memcpy(populations + 26, &last, sizeof last);
}

// Density and momentum, each the sum of its 32 lanes: lanes j and j + 16 first,
// then the sixteen partial sums halved four times. The four sums share their
// shuffles. Result: density, then momentum x, y, z.
[[gnu::always_inline]] inline void LaneSums(const CellLanes& f, Lanes4& sums)
{
    CellLanes ex, ey, ez;
    LoadTable(LaneDirectionX, ex);
    LoadTable(LaneDirectionY, ey);
    LoadTable(LaneDirectionZ, ez);
    const Lanes16 density = f.v[0] + f.v[1];
    const Lanes16 mx = f.v[0] * ex.v[0] + f.v[1] * ex.v[1];
    const Lanes16 my = f.v[0] * ey.v[0] + f.v[1] * ey.v[1];
    const Lanes16 mz = f.v[0] * ez.v[0] + f.v[1] * ez.v[1];
    // Lanes j and j + 8: {density 0-7, x 0-7} and {y 0-7, z 0-7}.
    const Lanes16 dx = __builtin_shufflevector(density, mx, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23)
                     + __builtin_shufflevector(density, mx, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
    const Lanes16 yz = __builtin_shufflevector(my, mz, 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23)
                     + __builtin_shufflevector(my, mz, 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
    // Lanes j and j + 4: {density 0-3, x 0-3, y 0-3, z 0-3}.
    const Lanes16 quads = __builtin_shufflevector(dx, yz, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27)
                        + __builtin_shufflevector(dx, yz, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
    // Lanes j and j + 2, then the last two.
    const Lanes8 pairs = __builtin_shufflevector(quads, quads, 0, 1, 4, 5, 8, 9, 12, 13)
                       + __builtin_shufflevector(quads, quads, 2, 3, 6, 7, 10, 11, 14, 15);
    sums = __builtin_shufflevector(pairs, pairs, 0, 2, 4, 6) + __builtin_shufflevector(pairs, pairs, 1, 3, 5, 7);
}

// From the lane sums: returns the density (sum of the populations) and writes
// the velocity, momentum times 1/density, in cells per time step. A cell without mass has no defined
// velocity; it gets (0, 0, 0) rather than a division by zero.
[[gnu::always_inline]] inline float LaneMoments(const Lanes4& sums, float& ux, float& uy, float& uz)
{
    const float density = sums[0];
    const float inverse = density == 0.0f ? 0.0f : 1.0f / density;
    const Lanes4 velocity = sums * inverse;
    ux = velocity[1];
    uy = velocity[2];
    uz = velocity[3];
    return density;
}

// feq_i(rho, u) = w_i rho (1 + 3 e_i.u + 4.5 (e_i.u)^2 - 1.5 u.u), evaluated as
// ((e.u)(4.5 e.u + 3) + 1 - 1.5 u.u) w_i rho; u in cells per time step. At rest
// the bracket is exactly 1, so each population is exactly w_i rho.
[[gnu::always_inline]] inline void LaneEquilibrium(float density, float ux, float uy, float uz, CellLanes& feq)
{
    CellLanes ex, ey, ez, w;
    LoadTable(LaneDirectionX, ex);
    LoadTable(LaneDirectionY, ey);
    LoadTable(LaneDirectionZ, ez);
    LoadTable(LaneWeight, w);
    const float uu = ux * ux + uy * uy + uz * uz;
    for (int k = 0; k < 2; ++k) {
        const Lanes16 eu = ex.v[k] * ux + ey.v[k] * uy + ez.v[k] * uz;
        feq.v[k] = (eu * (4.5f * eu + 3.0f) + 1.0f - 1.5f * uu) * w.v[k] * density;
    }
}

// Lane i of the bounce-back takes lane OppositeDirection[i]; the padding stays put.
inline constexpr auto OppositeLane = [] {
    struct { int lanes[32]; } table{};
    for (int i = 0; i < 32; ++i) table.lanes[i] = i < LatticeDirectionCount ? OppositeDirection[i] : i;
    return table;
}();

template <std::size_t... i>
[[gnu::always_inline]] inline void ShuffleToOpposite(const CellLanes& f, Lanes16& out, std::index_sequence<i...>)
{
    out = __builtin_shufflevector(f.v[0], f.v[1], OppositeLane.lanes[i]...);
}

template <std::size_t... i>
[[gnu::always_inline]] inline void ShuffleToOppositeHigh(const CellLanes& f, Lanes16& out, std::index_sequence<i...>)
{
    out = __builtin_shufflevector(f.v[0], f.v[1], OppositeLane.lanes[i + 16]...);
}

// Every population to the slot of its opposite direction; population 0 stays.
[[gnu::always_inline]] inline void LaneBounceBack(const CellLanes& f, CellLanes& bounced)
{
    ShuffleToOpposite(f, bounced.v[0], std::make_index_sequence<16>());
    ShuffleToOppositeHigh(f, bounced.v[1], std::make_index_sequence<16>());
}
