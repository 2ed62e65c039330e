// Advance for eight particles at once, in AVX2 lanes: the same float operations
// in the same order as AdvanceOne, so every particle ends with the same bits.
// A block in which any particle fails the range test is left to AdvanceOne
// whole, so that the random draws of respawns keep the particles' order.
// x86-64 only; elsewhere (WebAssembly) every particle takes the portable step.
#if defined(__x86_64__)
#include <immintrin.h>

#include <bit>

#include "ParticleAdvection.h"
#include "ParticleStep.h"

namespace {

constexpr int Lanes = 8;
constexpr int AllLanes = (1 << Lanes) - 1;

// Eight 4-float records as four columns: lanes 0 to 7 hold records 0 to 7.
struct Columns {
    __m256 x, y, z, w;
};

[[gnu::target("avx2")]] inline Columns Transpose(const __m128 (&rows)[Lanes])
{
    // Records k and k + 4 share a register: lanes 0 to 3 take the low halves.
    const __m256 r0 = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[0]), rows[4], 1);
    const __m256 r1 = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[1]), rows[5], 1);
    const __m256 r2 = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[2]), rows[6], 1);
    const __m256 r3 = _mm256_insertf128_ps(_mm256_castps128_ps256(rows[3]), rows[7], 1);
    const __m256 xy01 = _mm256_unpacklo_ps(r0, r1);  // x0 x1 y0 y1 | x4 x5 y4 y5
    const __m256 xy23 = _mm256_unpacklo_ps(r2, r3);
    const __m256 zw01 = _mm256_unpackhi_ps(r0, r1);  // z0 z1 w0 w1 | z4 z5 w4 w5
    const __m256 zw23 = _mm256_unpackhi_ps(r2, r3);
    return {_mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(1, 0, 1, 0)),
            _mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 2, 3, 2)),
            _mm256_shuffle_ps(zw01, zw23, _MM_SHUFFLE(1, 0, 1, 0)),
            _mm256_shuffle_ps(zw01, zw23, _MM_SHUFFLE(3, 2, 3, 2))};
}

[[gnu::target("avx2")]] inline void Untranspose(const Columns& c, __m128 (&rows)[Lanes])
{
    const __m256 xy01 = _mm256_unpacklo_ps(c.x, c.y);  // x0 y0 x1 y1 | x4 y4 x5 y5
    const __m256 xy23 = _mm256_unpackhi_ps(c.x, c.y);
    const __m256 zw01 = _mm256_unpacklo_ps(c.z, c.w);
    const __m256 zw23 = _mm256_unpackhi_ps(c.z, c.w);
    const __m256 r[4] = {_mm256_shuffle_ps(xy01, zw01, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm256_shuffle_ps(xy01, zw01, _MM_SHUFFLE(3, 2, 3, 2)),
                         _mm256_shuffle_ps(xy23, zw23, _MM_SHUFFLE(1, 0, 1, 0)),
                         _mm256_shuffle_ps(xy23, zw23, _MM_SHUFFLE(3, 2, 3, 2))};
    for (int k = 0; k < 4; ++k) {
        rows[k] = _mm256_castps256_ps128(r[k]);
        rows[k + 4] = _mm256_extractf128_ps(r[k], 1);
    }
}

// All-ones lanes where low < c (or low <= c) and c < high; a NaN fails both.
template <int LowPredicate>
[[gnu::target("avx2")]] inline __m256 InRange(__m256 c, float low, float high)
{
    return _mm256_and_ps(_mm256_cmp_ps(c, _mm256_set1_ps(low), LowPredicate),
                         _mm256_cmp_ps(c, _mm256_set1_ps(high), _CMP_LT_OQ));
}

template <int LowPredicate>
[[gnu::target("avx2")]] inline __m256 InRange(const Columns& p, float low, float high)
{
    return _mm256_and_ps(_mm256_and_ps(InRange<LowPredicate>(p.x, low, high), InRange<LowPredicate>(p.y, low, high)),
                         InRange<LowPredicate>(p.z, low, high));
}

// Cell indices of the positions whose lanes are set in `inside`, 0 in the
// others: a lane whose coordinates have no cell is never used as an index.
[[gnu::target("avx2")]] inline __m256i CellIndices(const FluidFlow& grid, const Columns& p, __m256 inside)
{
    const __m256i cx = _mm256_cvttps_epi32(p.x);
    const __m256i cy = _mm256_cvttps_epi32(p.y);
    const __m256i cz = _mm256_cvttps_epi32(p.z);
    const __m256i nx = _mm256_set1_epi32(grid.nx);
    const __m256i ny = _mm256_set1_epi32(grid.ny);
    const __m256i index = _mm256_add_epi32(cx, _mm256_mullo_epi32(nx, _mm256_add_epi32(cy, _mm256_mullo_epi32(ny, cz))));
    return _mm256_and_si256(index, _mm256_castps_si256(inside));
}

[[gnu::target("avx2")]] inline __m256 Scale(__m256 velocity)
{
    return _mm256_mul_ps(_mm256_mul_ps(velocity, _mm256_set1_ps(VelocityScale)), _mm256_set1_ps(StepScale));
}

[[gnu::target("avx2")]] inline __m256 Clamp(__m256 d, __m256 reciprocalLength, __m256 tooLong)
{
    const __m256 clamped = _mm256_mul_ps(_mm256_mul_ps(d, reciprocalLength), _mm256_set1_ps(MaxStepLength));
    return _mm256_blendv_ps(d, clamped, tooLong);
}

}  // namespace

bool ParticleAdvection::AdvanceEightSupported()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

[[gnu::target("avx2")]] void ParticleAdvection::AdvanceEight(std::uint32_t first)
{
    // The fourth float of a position is carried through untouched; the previous
    // position's fourth float takes the position's, which nothing reads.
    __m128 rows[Lanes];
    for (int k = 0; k < Lanes; ++k)
        rows[k] = _mm_load_ps(&positions[first + k].x);
    const Columns p = Transpose(rows);
    const __m256 inside = InRange<_CMP_GE_OQ>(p, InteriorLow, InteriorHigh);
    if (_mm256_movemask_ps(inside) != AllLanes) {
        for (int k = 0; k < Lanes; ++k)
            AdvanceOne(first + k);
        return;
    }

    const __m256i velocityIndex = _mm256_slli_epi32(CellIndices(*grid, p, inside), 2);  // four floats per entry
    const float* velocity = &velocityField[0].x;
    Columns d = {Scale(_mm256_i32gather_ps(velocity + 0, velocityIndex, 4)),
                 Scale(_mm256_i32gather_ps(velocity + 1, velocityIndex, 4)),
                 Scale(_mm256_i32gather_ps(velocity + 2, velocityIndex, 4)), p.w};
    const __m256 lengthSquared =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(d.x, d.x), _mm256_mul_ps(d.y, d.y)), _mm256_mul_ps(d.z, d.z));
    const __m256 tooLong = _mm256_cmp_ps(lengthSquared, _mm256_set1_ps(MaxStepLengthSquared), _CMP_GT_OQ);
    if (_mm256_movemask_ps(tooLong) != 0) {
        const __m256 reciprocalLength = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_sqrt_ps(lengthSquared));
        d.x = Clamp(d.x, reciprocalLength, tooLong);
        d.y = Clamp(d.y, reciprocalLength, tooLong);
        d.z = Clamp(d.z, reciprocalLength, tooLong);
    }

    const Columns moved = {_mm256_add_ps(p.x, d.x), _mm256_add_ps(p.y, d.y), _mm256_add_ps(p.z, d.z), p.w};
    __m128 movedRows[Lanes];
    Untranspose(moved, movedRows);
    for (int k = 0; k < Lanes; ++k) {
        _mm_store_ps(&previousPositions[first + k].x, rows[k]);
        _mm_store_ps(&positions[first + k].x, movedRows[k]);
    }

    // One byte per cell, read as the low byte of an int.
    const __m256 inGrid = InRange<_CMP_GT_OQ>(moved, GridLow, GridHigh);
    const __m256i solidBytes =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(solidCells), CellIndices(*grid, moved, inGrid), 1);
    const __m256i solid = _mm256_and_si256(_mm256_and_si256(solidBytes, _mm256_set1_epi32(0xFF)),
                                           _mm256_castps_si256(inGrid));
    const __m256i notSolid = _mm256_cmpeq_epi32(solid, _mm256_setzero_si256());
    // Lanes in order: a respawn draws from the one random source.
    for (unsigned mask = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(notSolid))) & AllLanes; mask != 0;
         mask &= mask - 1)
        RespawnWhileSolid(first + unsigned(std::countr_zero(mask)));
}

#else

#include "ParticleAdvection.h"

// Other processors have no such lanes: Advance takes every particle alone.
bool ParticleAdvection::AdvanceEightSupported()
{
    return false;
}

void ParticleAdvection::AdvanceEight(std::uint32_t first)
{
    for (std::uint32_t i = first; i < first + 8; ++i)
        AdvanceOne(i);
}

#endif
