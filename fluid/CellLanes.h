// The arithmetic of one cell, done on vectors that hold the 27 populations and
// five zero lanes, 32 lanes in all: the density and velocity (moments), the
// equilibrium populations and the bounce-back. Every operation on cells uses
// these functions, so the vectorised step and the single-cell operations round
// identically and give the same bits.
//
// The lanes come in vectors of 4, 8 or 16 floats, to fit SSE or 128-bit SIMD,
// AVX2 and AVX-512: GCC builds a vector wider than the target's registers
// piecewise through the stack, several times slower. Every width does the same
// operations on each lane and sums the lanes in the same binary tree, so all
// widths give the same bits. Vectors are passed by reference only, which keeps
// the calling convention the same for every target.
#pragma once

#include <cstddef>
#include <cstring>
#include <utility>

#include "LatticeModel.h"

using Lanes16 = float __attribute__((vector_size(64)));
using Lanes8 = float __attribute__((vector_size(32)));
using Lanes4 = float __attribute__((vector_size(16)));

template <int Width>
struct LaneVector;
template <>
struct LaneVector<4> {
    using Type = Lanes4;
};
template <>
struct LaneVector<8> {
    using Type = Lanes8;
};
template <>
struct LaneVector<16> {
    using Type = Lanes16;
};

// Lane i (population i, zero from 27 on) is lane i % Width of v[i / Width].
template <int Width>
struct CellLanesOf {
    using Vector = typename LaneVector<Width>::Type;
    static constexpr int Count = 32 / Width;
    Vector v[Count];
};

// The width of the single-cell operations. x86 builds take SSE's; other
// targets keep the sixteen lanes their compilers split well.
#if defined(__x86_64__)
inline constexpr int PortableLaneWidth = 4;
#else
inline constexpr int PortableLaneWidth = 16;
#endif
using CellLanes = CellLanesOf<PortableLaneWidth>;

// Calls body(k) for k = 0 to Count - 1, unrolled: as a loop, GCC may turn
// copies of whole vectors into a copy through the stack.
template <int Count, typename Body>
[[gnu::always_inline]] inline void ForEachVector(Body body)
{
    [&]<std::size_t... k>(std::index_sequence<k...>) __attribute__((always_inline)) {
        (body(int(k)), ...);
    }(std::make_index_sequence<Count>());
}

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

template <int Width>
[[gnu::always_inline]] inline void LoadTable(const LaneTable& table, CellLanesOf<Width>& lanes)
{
    ForEachVector<CellLanesOf<Width>::Count>([&](int k) __attribute__((always_inline)) {
        std::memcpy(&lanes.v[k], table.lanes + k * Width, sizeof lanes.v[k]);
    });
}

// Populations 24 to 26 and a zero; the fourth float read is the cell's kind, masked off.
[[gnu::always_inline]] inline void LoadTail(const float* populations, Lanes4& tail)
{
    std::memcpy(&tail, populations + 24, sizeof tail);
    tail = __builtin_shufflevector(tail, Lanes4{}, 0, 1, 2, 4);
}

template <int Width>
[[gnu::always_inline]] inline void LoadLanes(const float* populations, CellLanesOf<Width>& f)
{
    Lanes4 tail;
    LoadTail(populations, tail);
    if constexpr (Width == 16) {
        std::memcpy(&f.v[0], populations, sizeof(Lanes16));
        Lanes8 middle;
        std::memcpy(&middle, populations + 16, sizeof middle);
        const Lanes8 last = __builtin_shufflevector(tail, Lanes4{}, 0, 1, 2, 3, 4, 4, 4, 4);
        f.v[1] = __builtin_shufflevector(middle, last, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    } else {
        ForEachVector<24 / Width>([&](int k) __attribute__((always_inline)) {
            std::memcpy(&f.v[k], populations + k * Width, sizeof f.v[k]);
        });
        if constexpr (Width == 8) {
            f.v[3] = __builtin_shufflevector(tail, tail, 0, 1, 2, 3, 3, 3, 3, 3);
        } else {
            f.v[6] = tail;
            f.v[7] = Lanes4{};
        }
    }
}

// Writes populations 0 to 26 and leaves what follows them (the kind) alone.
template <int Width>
[[gnu::always_inline]] inline void StoreLanes(const CellLanesOf<Width>& f, float* populations)
{
    // Stored from registers in pieces: a copy through memory would stall on
    // forwarding a wide store to narrower loads.
    Lanes4 tail;
    if constexpr (Width == 16) {
        const Lanes8 middle = __builtin_shufflevector(f.v[1], f.v[1], 0, 1, 2, 3, 4, 5, 6, 7);
        tail = __builtin_shufflevector(f.v[1], f.v[1], 8, 9, 10, 11);
        std::memcpy(populations, &f.v[0], sizeof(Lanes16));
        std::memcpy(populations + 16, &middle, sizeof middle);
    } else {
        ForEachVector<24 / Width>([&](int k) __attribute__((always_inline)) {
            std::memcpy(populations + k * Width, &f.v[k], sizeof f.v[k]);
        });
        if constexpr (Width == 8) {
            tail = __builtin_shufflevector(f.v[3], f.v[3], 0, 1, 2, 3);
        } else {
            tail = f.v[6];
        }
    }
    const float last = tail[2];
    std::memcpy(populations + 24, &tail, 2 * sizeof(float));
    std::memcpy(populations + 26, &last, sizeof last);
}

// Density and momentum, each the sum of its 32 lanes: lanes j and j + 16 first,
// then the sixteen partial sums halved four times, the same tree at every
// width. The four sums share their shuffles once they fit in fewer vectors.
// Result: density, then momentum x, y, z.
template <int Width>
[[gnu::always_inline]] inline void LaneSums(const CellLanesOf<Width>& f, Lanes4& sums)
{
    using Vector = typename CellLanesOf<Width>::Vector;
    CellLanesOf<Width> ex, ey, ez;
    LoadTable(LaneDirectionX, ex);
    LoadTable(LaneDirectionY, ey);
    LoadTable(LaneDirectionZ, ez);
    // Lane j and lane j + 16, in the half of the vectors that hold lanes 0 to 15.
    constexpr int half = CellLanesOf<Width>::Count / 2;
    Vector density[half], mx[half], my[half], mz[half];
    for (int k = 0; k < half; ++k) {
        density[k] = f.v[k] + f.v[k + half];
        mx[k] = f.v[k] * ex.v[k] + f.v[k + half] * ex.v[k + half];
        my[k] = f.v[k] * ey.v[k] + f.v[k + half] * ey.v[k + half];
        mz[k] = f.v[k] * ez.v[k] + f.v[k + half] * ez.v[k + half];
    }
    // Lane j and lane j + count * Width / 2 while the partial sums span vectors.
    for (int count = half; count > 1; count /= 2) {
        for (int k = 0; k < count / 2; ++k) {
            density[k] += density[k + count / 2];
            mx[k] += mx[k + count / 2];
            my[k] += my[k + count / 2];
            mz[k] += mz[k + count / 2];
        }
    }
    if constexpr (Width == 4) {
        // Lanes j and j + 2: {density 0-1, x 0-1} and {y 0-1, z 0-1}; then the last two.
        const Lanes4 dx = __builtin_shufflevector(density[0], mx[0], 0, 1, 4, 5)
                        + __builtin_shufflevector(density[0], mx[0], 2, 3, 6, 7);
        const Lanes4 yz = __builtin_shufflevector(my[0], mz[0], 0, 1, 4, 5)
                        + __builtin_shufflevector(my[0], mz[0], 2, 3, 6, 7);
        sums = __builtin_shufflevector(dx, yz, 0, 2, 4, 6) + __builtin_shufflevector(dx, yz, 1, 3, 5, 7);
    } else {
        Lanes8 pairs;
        if constexpr (Width == 16) {
            // Lanes j and j + 8: {density 0-7, x 0-7} and {y 0-7, z 0-7}.
            const Lanes16 dx = __builtin_shufflevector(density[0], mx[0], 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23)
                             + __builtin_shufflevector(density[0], mx[0], 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
            const Lanes16 yz = __builtin_shufflevector(my[0], mz[0], 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23)
                             + __builtin_shufflevector(my[0], mz[0], 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27, 28, 29, 30, 31);
            // Lanes j and j + 4: {density 0-3, x 0-3, y 0-3, z 0-3}.
            const Lanes16 quads = __builtin_shufflevector(dx, yz, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27)
                                + __builtin_shufflevector(dx, yz, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
            // Lanes j and j + 2.
            pairs = __builtin_shufflevector(quads, quads, 0, 1, 4, 5, 8, 9, 12, 13)
                  + __builtin_shufflevector(quads, quads, 2, 3, 6, 7, 10, 11, 14, 15);
        } else {
            // Lanes j and j + 4: {density 0-3, x 0-3} and {y 0-3, z 0-3}.
            const Lanes8 dx = __builtin_shufflevector(density[0], mx[0], 0, 1, 2, 3, 8, 9, 10, 11)
                            + __builtin_shufflevector(density[0], mx[0], 4, 5, 6, 7, 12, 13, 14, 15);
            const Lanes8 yz = __builtin_shufflevector(my[0], mz[0], 0, 1, 2, 3, 8, 9, 10, 11)
                            + __builtin_shufflevector(my[0], mz[0], 4, 5, 6, 7, 12, 13, 14, 15);
            // Lanes j and j + 2.
            pairs = __builtin_shufflevector(dx, yz, 0, 1, 4, 5, 8, 9, 12, 13)
                  + __builtin_shufflevector(dx, yz, 2, 3, 6, 7, 10, 11, 14, 15);
        }
        // The last two.
        sums = __builtin_shufflevector(pairs, pairs, 0, 2, 4, 6) + __builtin_shufflevector(pairs, pairs, 1, 3, 5, 7);
    }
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
// the bracket is exactly 1, so each population is exactly w_i rho. Vectors
// past population 26 are left as they are: nothing stores them.
template <int Width>
[[gnu::always_inline]] inline void LaneEquilibrium(float density, float ux, float uy, float uz, CellLanesOf<Width>& feq)
{
    CellLanesOf<Width> ex, ey, ez, w;
    LoadTable(LaneDirectionX, ex);
    LoadTable(LaneDirectionY, ey);
    LoadTable(LaneDirectionZ, ez);
    LoadTable(LaneWeight, w);
    const float uu = ux * ux + uy * uy + uz * uz;
    for (int k = 0; k < (LatticeDirectionCount + Width - 1) / Width; ++k) {
        const auto eu = ex.v[k] * ux + ey.v[k] * uy + ez.v[k] * uz;
        feq.v[k] = (eu * (4.5f * eu + 3.0f) + 1.0f - 1.5f * uu) * w.v[k] * density;
    }
}

// Lane i of the bounce-back takes lane OppositeDirection[i]; the padding stays
// put. Two vectors are one pick from both. Otherwise: opposite directions sit
// side by side, so a lane's source lies in its own vector or in one beside it,
// and vector k is a pick from vectors k - 1 and k, then from that and vector k + 1.
template <int Width>
inline constexpr auto BounceBackPicks = [] {
    constexpr int count = 32 / Width;
    struct { int source[count][Width], fromBelow[count][Width], fromAbove[count][Width]; } picks{};
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < Width; ++j) {
            const int lane = k * Width + j;
            const int source = lane < LatticeDirectionCount ? OppositeDirection[lane] : lane;
            const int vector = source / Width;
            picks.source[k][j] = source;
            picks.fromBelow[k][j] = vector == k - 1 ? source % Width : vector == k ? Width + source % Width : Width + j;
            picks.fromAbove[k][j] = vector == k + 1 ? Width + source % Width : j;
        }
    }
    return picks;
}();

template <int Width, int k, std::size_t... j>
[[gnu::always_inline]] inline void BounceVector(const CellLanesOf<Width>& f, CellLanesOf<Width>& bounced,
                                                std::index_sequence<j...>)
{
    constexpr int count = CellLanesOf<Width>::Count;
    if constexpr (count == 2) {
        bounced.v[k] = __builtin_shufflevector(f.v[0], f.v[1], BounceBackPicks<Width>.source[k][j]...);
    } else {
        const auto below = __builtin_shufflevector(f.v[k > 0 ? k - 1 : 0], f.v[k], BounceBackPicks<Width>.fromBelow[k][j]...);
        bounced.v[k] = __builtin_shufflevector(below, f.v[k + 1 < count ? k + 1 : k], BounceBackPicks<Width>.fromAbove[k][j]...);
    }
}

template <int Width, std::size_t... k>
[[gnu::always_inline]] inline void BounceVectors(const CellLanesOf<Width>& f, CellLanesOf<Width>& bounced,
                                                 std::index_sequence<k...>)
{
    (BounceVector<Width, int(k)>(f, bounced, std::make_index_sequence<Width>()), ...);
}

// Every population to the slot of its opposite direction; population 0 stays.
template <int Width>
[[gnu::always_inline]] inline void LaneBounceBack(const CellLanesOf<Width>& f, CellLanesOf<Width>& bounced)
{
    BounceVectors(f, bounced, std::make_index_sequence<CellLanesOf<Width>::Count>());
}
