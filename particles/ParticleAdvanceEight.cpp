// Advance for blocks of particles at once, in vector lanes: the same float
// operations in the same order as AdvanceOne, so every particle ends with the
// same bits. On x86-64 the blocks hold sixteen or eight particles: a block of
// sixteen in which any particle fails the range test is split into its two
// blocks of eight, and a block of eight that fails is left to AdvanceOne whole,
// so that the random draws of respawns keep the particles' order; blocks of
// sixteen go through their step's stages three blocks at a time. Elsewhere
// (WebAssembly, ARM) the blocks hold four, one 16-byte vector per column,
// which is as wide as those targets' vectors go; a block of four that fails is
// left to AdvanceOne whole.
//
// The arithmetic is written with GCC vector extensions and builds anywhere;
// only the look-ups by cell index (gathers), the square root and the test of
// any lane have versions of a target, each beside a portable one that gives
// the same result.
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "ParticleAdvection.h"
#include "ParticleStep.h"

namespace {

template <int LaneCount>
struct Lanes;

template <>
struct Lanes<4> {
    using Floats = float __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    using Shorts = std::int16_t __attribute__((vector_size(16)));
};

template <>
struct Lanes<8> {
    using Floats = float __attribute__((vector_size(32)));
    using Ints = std::int32_t __attribute__((vector_size(32)));
    using Shorts = std::int16_t __attribute__((vector_size(32)));
};

template <>
struct Lanes<16> {
    using Floats = float __attribute__((vector_size(64)));
    using Ints = std::int32_t __attribute__((vector_size(64)));
    using Shorts = std::int16_t __attribute__((vector_size(64)));
};

// Whether any lane is set: the halves ORed together until one lane is left.
[[gnu::always_inline]] inline bool AnySet(const Lanes<4>::Ints& mask, std::index_sequence<0, 1>)
{
#if defined(__wasm_simd128__)
    return wasm_v128_any_true(v128_t(mask));
#else
    const Lanes<4>::Ints two = mask | __builtin_shufflevector(mask, mask, 2, 3, 0, 1);
    return (two[0] | two[1]) != 0;
#endif
}

template <std::size_t... j>
[[gnu::always_inline]] inline bool AnySet(const Lanes<8>::Ints& mask, std::index_sequence<j...>)
{
    using Ints4 = Lanes<4>::Ints;
    const Ints4 four = __builtin_shufflevector(mask, mask, int(j)...) | __builtin_shufflevector(mask, mask, int(j) + 4 ...);
    return AnySet(four, std::make_index_sequence<2>());
}

template <std::size_t... j>
[[gnu::always_inline]] inline bool AnySet(const Lanes<16>::Ints& mask, std::index_sequence<j...>)
{
    using Ints8 = Lanes<8>::Ints;
    const Ints8 eight = __builtin_shufflevector(mask, mask, int(j)...) | __builtin_shufflevector(mask, mask, int(j) + 8 ...);
    return AnySet(eight, std::make_index_sequence<4>());
}

template <int N>
[[gnu::always_inline]] inline bool AnySet(const typename Lanes<N>::Ints& mask)
{
    return AnySet(mask, std::make_index_sequence<N / 2>());
}

// Look-ups one lane at a time, and a square root per lane: correctly rounded,
// as the vector instruction is.
template <int N>
struct PortableLookups {
    using Floats = typename Lanes<N>::Floats;
    using Ints = typename Lanes<N>::Ints;

    [[gnu::always_inline]] static void GatherFloats(Floats& v, const float* base, const Ints& index)
    {
        for (int k = 0; k < N; ++k) v[k] = base[index[k]];
    }

    // The low byte of each entry, read as a byte.
    [[gnu::always_inline]] static void GatherBytes(Ints& v, const std::uint8_t* base, const Ints& index)
    {
        for (int k = 0; k < N; ++k) v[k] = base[index[k]];
    }

    [[gnu::always_inline]] static void SquareRoot(Floats& root, const Floats& x)
    {
        for (int k = 0; k < N; ++k) root[k] = std::sqrt(x[k]);
    }

    [[gnu::always_inline]] static void Less(Ints& out, const Floats& a, const Floats& b) { out = a < b; }
    [[gnu::always_inline]] static void LessEqual(Ints& out, const Floats& a, const Floats& b) { out = a <= b; }
    [[gnu::always_inline]] static bool Any(const Ints& mask) { return AnySet<N>(mask); }
};

// Four lanes with every lane written out: clang for WebAssembly leaves the
// loops above as loops through the stack, a vector stored and loaded again for
// each lane. A look-up stays four loads (WebAssembly has no gather); its vector
// square root is one correctly rounded instruction.
struct FourLaneLookups : PortableLookups<4> {
    [[gnu::always_inline]] static void GatherFloats(Floats& v, const float* base, const Ints& index)
    {
        v = Floats{base[index[0]], base[index[1]], base[index[2]], base[index[3]]};
    }

    [[gnu::always_inline]] static void GatherBytes(Ints& v, const std::uint8_t* base, const Ints& index)
    {
        v = Ints{base[index[0]], base[index[1]], base[index[2]], base[index[3]]};
    }

    [[gnu::always_inline]] static void SquareRoot(Floats& root, const Floats& x)
    {
#if defined(__wasm_simd128__)
        root = Floats(wasm_f32x4_sqrt(v128_t(x)));
#else
        root = Floats{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
    }
};

#if defined(__x86_64__)
// AVX-512 with the extensions that turn vector comparisons into vector masks.
#define Avx512Target "avx512f,avx512dq,avx512bw,avx512vl"

struct Avx512Lookups {
    using Floats = Lanes<16>::Floats;
    using Ints = Lanes<16>::Ints;

    [[gnu::target(Avx512Target)]] static void GatherFloats(Floats& v, const float* base, const Ints& index)
    {
        v = Floats(_mm512_mask_i32gather_ps(_mm512_setzero_ps(), 0xFFFF, __m512i(index), base, 4));
    }

    // One int read at each byte address, its low byte kept: the padding of
    // solidCells makes the three bytes past the last entry readable.
    [[gnu::target(Avx512Target)]] static void GatherBytes(Ints& v, const std::uint8_t* base, const Ints& index)
    {
        v = Ints(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, __m512i(index), base, 1)) & 0xFF;
    }

    [[gnu::target(Avx512Target)]] static void SquareRoot(Floats& root, const Floats& x)
    {
        root = Floats(_mm512_maskz_sqrt_ps(0xFFFF, __m512(x)));
    }

    [[gnu::target(Avx512Target)]] static void Less(Ints& out, const Floats& a, const Floats& b) { out = a < b; }
    [[gnu::target(Avx512Target)]] static void LessEqual(Ints& out, const Floats& a, const Floats& b) { out = a <= b; }
    // One test into a mask register, where the halves ORed together take six shuffles and ORs.
    [[gnu::target(Avx512Target)]] static bool Any(const Ints& mask)
    {
        return _mm512_test_epi32_mask(__m512i(mask), __m512i(mask)) != 0;
    }
};

struct Avx2Lookups {
    using Floats = Lanes<8>::Floats;
    using Ints = Lanes<8>::Ints;

    [[gnu::target("avx2")]] static void GatherFloats(Floats& v, const float* base, const Ints& index)
    {
        v = Floats(_mm256_i32gather_ps(base, __m256i(index), 4));
    }

    [[gnu::target("avx2")]] static void GatherBytes(Ints& v, const std::uint8_t* base, const Ints& index)
    {
        v = Ints(_mm256_i32gather_epi32(reinterpret_cast<const int*>(base), __m256i(index), 1)) & 0xFF;
    }

    [[gnu::target("avx2")]] static void SquareRoot(Floats& root, const Floats& x)
    {
        root = Floats(_mm256_sqrt_ps(__m256(x)));
    }

    [[gnu::target("avx2")]] static void Less(Ints& out, const Floats& a, const Floats& b) { out = a < b; }
    [[gnu::target("avx2")]] static void LessEqual(Ints& out, const Floats& a, const Floats& b) { out = a <= b; }
    [[gnu::target("avx2")]] static bool Any(const Ints& mask) { return !_mm256_testz_si256(__m256i(mask), __m256i(mask)); }
};
#endif

// N records of four floats, held as four vectors of N / 4 records each, and the
// same records as four columns x, y, z, w. Vectors are passed by reference
// only, which keeps the calling convention the same for every target.
template <int N>
struct Block {
    using Floats = typename Lanes<N>::Floats;
    Floats rows[4];
};

template <int N>
struct Columns {
    using Floats = typename Lanes<N>::Floats;
    Floats x, y, z, w;
};

// Lane j: column Low of record j for the first half, column High of record
// j - N/2 for the second, from the N/2 records held by a and b.
template <int N, int Low, int High, std::size_t... j>
[[gnu::always_inline]] inline void PairColumns(typename Lanes<N>::Floats& out, const typename Lanes<N>::Floats& a,
                                               const typename Lanes<N>::Floats& b, std::index_sequence<j...>)
{
    out = __builtin_shufflevector(a, b, (j < N / 2 ? int(j) * 4 + Low : (int(j) - N / 2) * 4 + High)...);
}

// The first half of the lanes from a, the second from b, each from lane Offset on.
template <int N, int Offset, std::size_t... j>
[[gnu::always_inline]] inline void JoinHalves(typename Lanes<N>::Floats& out, const typename Lanes<N>::Floats& a,
                                              const typename Lanes<N>::Floats& b, std::index_sequence<j...>)
{
    out = __builtin_shufflevector(a, b, (j < N / 2 ? int(j) + Offset : N + int(j) - N / 2 + Offset)...);
}

template <int N>
[[gnu::always_inline]] inline void Transpose(Columns<N>& c, const Block<N>& b)
{
    constexpr auto lanes = std::make_index_sequence<N>();
    // {x, y} and {z, w} of the first N/2 records, then of the last N/2.
    typename Lanes<N>::Floats xy0, zw0, xy1, zw1;
    PairColumns<N, 0, 1>(xy0, b.rows[0], b.rows[1], lanes);
    PairColumns<N, 2, 3>(zw0, b.rows[0], b.rows[1], lanes);
    PairColumns<N, 0, 1>(xy1, b.rows[2], b.rows[3], lanes);
    PairColumns<N, 2, 3>(zw1, b.rows[2], b.rows[3], lanes);
    JoinHalves<N, 0>(c.x, xy0, xy1, lanes);
    JoinHalves<N, N / 2>(c.y, xy0, xy1, lanes);
    JoinHalves<N, 0>(c.z, zw0, zw1, lanes);
    JoinHalves<N, N / 2>(c.w, zw0, zw1, lanes);
}

// Lane 4r + c of the row of records First to First + N/4 - 1: column c of
// record First + r, taken from xy (columns x then y of a half of the records)
// or zw (z then w of the same half).
template <int N, int First, std::size_t... lane>
[[gnu::always_inline]] inline void RowOf(typename Lanes<N>::Floats& out, const typename Lanes<N>::Floats& xy,
                                         const typename Lanes<N>::Floats& zw, std::index_sequence<lane...>)
{
    constexpr auto source = [](int l) {
        const int record = (First + l / 4) % (N / 2), column = l % 4;
        return (column < 2 ? 0 : N) + (column % 2) * (N / 2) + record;
    };
    out = __builtin_shufflevector(xy, zw, source(int(lane))...);
}

template <int N>
[[gnu::always_inline]] inline void Untranspose(Block<N>& b, const Columns<N>& c)
{
    constexpr auto lanes = std::make_index_sequence<N>();
    typename Lanes<N>::Floats xy0, zw0, xy1, zw1;
    JoinHalves<N, 0>(xy0, c.x, c.y, lanes);
    JoinHalves<N, N / 2>(xy1, c.x, c.y, lanes);
    JoinHalves<N, 0>(zw0, c.z, c.w, lanes);
    JoinHalves<N, N / 2>(zw1, c.z, c.w, lanes);
    RowOf<N, 0>(b.rows[0], xy0, zw0, lanes);
    RowOf<N, N / 4>(b.rows[1], xy0, zw0, lanes);
    RowOf<N, N / 2>(b.rows[2], xy1, zw1, lanes);
    RowOf<N, 3 * N / 4>(b.rows[3], xy1, zw1, lanes);
}

// All-ones lanes where the three coordinates lie in the range (low included or
// not); a NaN fails. Comparisons come from the target's operations: built
// outside a vector target, GCC would split them into scalar compares.
template <typename Ops, int N>
[[gnu::always_inline]] inline void InRange(typename Lanes<N>::Ints& in, const Columns<N>& p, float low, float high,
                                           bool lowInclusive)
{
    using Ints = typename Lanes<N>::Ints;
    const typename Lanes<N>::Floats lows = typename Lanes<N>::Floats{} + low, highs = typename Lanes<N>::Floats{} + high;
    in = ~Ints{};
    for (const auto* c : {&p.x, &p.y, &p.z}) {
        Ints above, below;
        if (lowInclusive) {
            Ops::LessEqual(above, lows, *c);
        } else {
            Ops::Less(above, lows, *c);
        }
        Ops::Less(below, *c, highs);
        in &= above & below;
    }
}

// Cell indices of the positions whose lanes are set in `inside`, 0 in the
// others: coordinates without a cell are never converted or used as an index.
template <int N>
[[gnu::always_inline]] inline void CellIndices(typename Lanes<N>::Ints& index, const FluidFlow& grid,
                                               const Columns<N>& p, const typename Lanes<N>::Ints& inside)
{
    using Ints = typename Lanes<N>::Ints;
    using Floats = typename Lanes<N>::Floats;
    const Ints cx = __builtin_convertvector(Floats(inside & Ints(p.x)), Ints);
    const Ints cy = __builtin_convertvector(Floats(inside & Ints(p.y)), Ints);
    const Ints cz = __builtin_convertvector(Floats(inside & Ints(p.z)), Ints);
    // Products of 16-bit halves: every factor and product lies in [0, 2^15)
    // and every upper half is zero, so they are the products of the ints, in
    // one short multiply each where an int multiply takes two and twice as long.
    using Shorts = typename Lanes<N>::Shorts;
    static_assert(FluidFlow::CellCount < (1 << 15));
    const Ints row = cy + Ints(Shorts(Ints{} + grid.ny) * Shorts(cz));
    index = cx + Ints(Shorts(Ints{} + grid.nx) * Shorts(row));
}

#if defined(__wasm_simd128__)
// The same indices for four lanes in float arithmetic, exact for integers this
// small, and converted once, by adding 2^23 and keeping the mantissa: the
// engines' float-to-int conversion with saturation is several instructions.
template <>
[[gnu::always_inline]] inline void CellIndices<4>(Lanes<4>::Ints& index, const FluidFlow& grid, const Columns<4>& p,
                                                  const Lanes<4>::Ints& inside)
{
    using Floats = Lanes<4>::Floats;
    using Ints = Lanes<4>::Ints;
    const Floats cx = Floats(wasm_f32x4_trunc(v128_t(inside & Ints(p.x))));
    const Floats cy = Floats(wasm_f32x4_trunc(v128_t(inside & Ints(p.y))));
    const Floats cz = Floats(wasm_f32x4_trunc(v128_t(inside & Ints(p.z))));
    const Floats cell = cx + float(grid.nx) * (cy + float(grid.ny) * cz) + 8388608.0f;
    index = Ints(cell) - 0x4B000000;
}
#endif

// d x 1/length x 4 in the lanes set in tooLong, d in the others.
template <int N>
[[gnu::always_inline]] inline void Clamp(typename Lanes<N>::Floats& d, const typename Lanes<N>::Floats& reciprocalLength,
                                         const typename Lanes<N>::Ints& tooLong)
{
    using Ints = typename Lanes<N>::Ints;
    using Floats = typename Lanes<N>::Floats;
    const Floats clamped = d * reciprocalLength * MaxStepLength;
    d = Floats((tooLong & Ints(clamped)) | (~tooLong & Ints(d)));
}

}  // namespace

// Everything of the tracer that the blocks need, behind one friend.
struct ParticleLanes {
    // A block's step in three stages, which the blocks of sixteen run for
    // three blocks at a time (see AdvanceBlocks): Fetch reads the positions
    // and the velocities of their cells, Step moves the block and finds its
    // new cells, Test looks up those cells' kinds and respawns.
    template <int N>
    struct Fetched {
        Columns<N> p, d;  // positions, and the velocities of their cells (d.w unused)
        std::uint32_t first;
    };

    template <int N>
    struct Moved {
        typename Lanes<N>::Ints cell, inGrid;  // cell 0 in the lanes off the grid
        std::uint32_t first;
    };

    // Returns false, having changed only the previous positions, when a
    // particle of the block is outside the interior.
    template <int N, typename Lookups>
    [[gnu::always_inline]] static bool Fetch(ParticleAdvection& tracer, std::uint32_t first, Fetched<N>& out)
    {
        using Ints = typename Lanes<N>::Ints;
        Block<N> rows;
        std::memcpy(&rows, &tracer.positions[first], sizeof rows);
        Transpose(out.p, rows);
        Ints inside;
        InRange<Lookups, N>(inside, out.p, InteriorLow, InteriorHigh, true);
        // Set before the test: a block left to the other paths has every
        // previous position set again there.
        std::memcpy(&tracer.previousPositions[first], &rows, sizeof rows);
        if (Lookups::Any(~inside)) return false;

        Ints velocityIndex;
        CellIndices<N>(velocityIndex, *tracer.grid, out.p, inside);
        velocityIndex *= 4;  // four floats per entry
        const float* velocity = &tracer.velocityField[0].x;
        Lookups::GatherFloats(out.d.x, velocity + 0, velocityIndex);
        Lookups::GatherFloats(out.d.y, velocity + 1, velocityIndex);
        Lookups::GatherFloats(out.d.z, velocity + 2, velocityIndex);
        out.first = first;
        return true;
    }

    template <int N, typename Lookups>
    [[gnu::always_inline]] static void Step(ParticleAdvection& tracer, const Fetched<N>& in, Moved<N>& out)
    {
        using Floats = typename Lanes<N>::Floats;
        using Ints = typename Lanes<N>::Ints;
        const Columns<N>& p = in.p;
        Columns<N> d;
        d.x = in.d.x * VelocityScale * StepScale;
        d.y = in.d.y * VelocityScale * StepScale;
        d.z = in.d.z * VelocityScale * StepScale;
        const Floats lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
        Ints tooLong;
        Lookups::Less(tooLong, Floats{} + MaxStepLengthSquared, lengthSquared);
        {
            Floats length;
            Lookups::SquareRoot(length, lengthSquared);
            const Floats reciprocalLength = 1.0f / length;
            Clamp<N>(d.x, reciprocalLength, tooLong);
            Clamp<N>(d.y, reciprocalLength, tooLong);
            Clamp<N>(d.z, reciprocalLength, tooLong);
        }

        // The fourth float of a position is carried through untouched; the
        // previous position's fourth float takes the position's, which nothing reads.
        const Columns<N> moved = {p.x + d.x, p.y + d.y, p.z + d.z, p.w};
        Block<N> movedRows;
        Untranspose(movedRows, moved);
        std::memcpy(&tracer.positions[in.first], &movedRows, sizeof movedRows);

        InRange<Lookups, N>(out.inGrid, moved, GridLow, GridHigh, false);
        CellIndices<N>(out.cell, *tracer.grid, moved, out.inGrid);
        out.first = in.first;
    }

    // Respawns, in lane order, the particles of a moved block that are in a
    // Solid cell: a respawn draws from the one random source.
    template <int N, typename Lookups>
    [[gnu::always_inline]] static void Test(ParticleAdvection& tracer, const Moved<N>& in)
    {
        typename Lanes<N>::Ints solid;
        Lookups::GatherBytes(solid, tracer.solidCells, in.cell);
        solid &= in.inGrid;
        if (!Lookups::Any(solid)) return;
        for (int k = 0; k < N; ++k) {
            if (solid[k] != 0) tracer.RespawnWhileSolid(in.first + std::uint32_t(k));
        }
    }

    // Returns false, having changed only the previous positions, when a
    // particle of the block is outside the interior.
    template <int N, typename Lookups>
    [[gnu::always_inline]] static bool Advance(ParticleAdvection& tracer, std::uint32_t first)
    {
        Fetched<N> fetched;
        if (!Fetch<N, Lookups>(tracer, first, fetched)) return false;
        Moved<N> moved;
        Step<N, Lookups>(tracer, fetched, moved);
        Test<N, Lookups>(tracer, moved);
        return true;
    }

    // Blocks of sixteen in a pipeline: while a block is fetched, the block
    // before it steps and the one before that is tested, so that each stage's
    // look-ups are under way long before their results are needed, instead of
    // each block waiting on its own. A block touches only its own particles,
    // so only the order of the tests matters: they (and the draws of their
    // respawns) keep the blocks' order, and a block that cannot go in lanes
    // first lets the two before it finish.
    template <typename Lookups16, typename Lookups8>
    [[gnu::always_inline]] static std::uint32_t AdvanceBlocks(ParticleAdvection& tracer)
    {
        Fetched<16> fetched{};
        Moved<16> waiting{};
        bool fetchedWaits = false, testWaits = false;
        const auto stepFetched = [&] {
            Moved<16> moved;
            Step<16, Lookups16>(tracer, fetched, moved);
            if (testWaits) Test<16, Lookups16>(tracer, waiting);
            waiting = moved;
            testWaits = true;
        };
        std::uint32_t i = 0;
        for (; i + 16 <= tracer.count; i += 16) {
            Fetched<16> next;
            if (Fetch<16, Lookups16>(tracer, i, next)) {
                if (fetchedWaits) stepFetched();
                fetched = next;
                fetchedWaits = true;
                continue;
            }
            if (fetchedWaits) stepFetched();
            if (testWaits) Test<16, Lookups16>(tracer, waiting);
            fetchedWaits = testWaits = false;
            for (std::uint32_t half = i; half < i + 16; half += 8) {
                if (Advance<8, Lookups8>(tracer, half)) continue;
                for (std::uint32_t k = half; k < half + 8; ++k) tracer.AdvanceOne(k);
            }
        }
        if (fetchedWaits) stepFetched();
        if (testWaits) Test<16, Lookups16>(tracer, waiting);
        return i;
    }

    template <typename Lookups4>
    [[gnu::always_inline]] static std::uint32_t AdvanceBlocksOfFour(ParticleAdvection& tracer)
    {
        std::uint32_t i = 0;
        for (; i + 4 <= tracer.count; i += 4) {
            if (Advance<4, Lookups4>(tracer, i)) continue;
            for (std::uint32_t k = i; k < i + 4; ++k) tracer.AdvanceOne(k);
        }
        return i;
    }
};

namespace {

// Flattened, so that the lookups of the target are inlined where the vectors live.
#if defined(__x86_64__)
[[gnu::target(Avx512Target), gnu::flatten]] std::uint32_t AdvanceBlocksAvx512(ParticleAdvection& tracer)
{
    return ParticleLanes::AdvanceBlocks<Avx512Lookups, Avx2Lookups>(tracer);
}

[[gnu::target("avx2"), gnu::flatten]] std::uint32_t AdvanceBlocksAvx2(ParticleAdvection& tracer)
{
    return ParticleLanes::AdvanceBlocks<PortableLookups<16>, Avx2Lookups>(tracer);
}
#endif

#if defined(__x86_64__)
std::uint32_t AdvanceBlocksPortable(ParticleAdvection& tracer)
{
    return ParticleLanes::AdvanceBlocks<PortableLookups<16>, PortableLookups<8>>(tracer);
}
#else
std::uint32_t AdvanceBlocksPortable(ParticleAdvection& tracer)
{
    return ParticleLanes::AdvanceBlocksOfFour<FourLaneLookups>(tracer);
}
#endif

}  // namespace

std::uint32_t ParticleAdvection::AdvanceInBlocks()
{
#if defined(__x86_64__)
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
                            && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx512) return AdvanceBlocksAvx512(*this);
    if (avx2) return AdvanceBlocksAvx2(*this);
#endif
    return AdvanceBlocksPortable(*this);
}
