// The per-frame streak data and the two draws that begin a pass of their own.
#include "SceneGeometry.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Aligned to a cache line, so that four particles' vertices (320 bytes) fill
// five whole lines.
alignas(64) SceneVertex StreakVertices[2 * ParticleAdvection::ParticleCount];

namespace {

// Grid to scene coordinates: half a scene unit per cell, grid (12, 6, 12) at the origin.
constexpr float SceneUnitsPerCell = 0.5f;
constexpr float GridOriginX = 12.0f;
constexpr float GridOriginY = 6.0f;
constexpr float GridOriginZ = 12.0f;

// The tail of a streak is its previous position moved this far along each axis,
// in grid units, so that a particle at rest still draws a short line.
constexpr float StreakTailShift = 0.06f;

// __builtin_bit_cast: the browser build's standard library has no std::bit_cast.
constexpr std::uint32_t OneBits = __builtin_bit_cast(std::uint32_t, 1.0f);

// Builds the streaks of particles first … end − 1.
using StreakBuilder = void (*)(const ParticleAdvection& particles, std::uint32_t first, std::uint32_t end);

// Each particle's two vertices are built in registers, with the same
// arithmetic, lane for lane, as ColoredVertex of the shifted coordinates, and
// stored straight into the array as six overlapping 16-byte stores: the head
// (w = 1), its colour and zeros, the tail (w = 1) one vertex on, its colour and
// zeros, each later store overwriting only zeros or bytes it rewrites alike.
// The w lane is set by a mask and an or rather than by shuffles: WebAssembly
// engines turn a general two-register shuffle into several instructions, and
// the stores overlap rather than being shuffled into five aligned pieces for
// the same reason. The lines stay cached: the device reads the array right after.
void BuildInPieces(const ParticleAdvection& particles, std::uint32_t first, std::uint32_t end)
{
    using Floats = float __attribute__((vector_size(16)));
    using Bits = std::uint32_t __attribute__((vector_size(16)));
    static_assert(offsetof(SceneVertex, color0) == sizeof(Floats) && sizeof(SceneVertex) == 40);
    const Floats origin = {GridOriginX, GridOriginY, GridOriginZ, 0.0f};
    const Bits xyz = {~0u, ~0u, ~0u, 0};
    const Bits wOne = {0, 0, 0, OneBits};
    const Bits zero = {};
    // Locals, so that the stores into the array cannot be taken to change them.
    const ParticlePosition* const positions = particles.positions;
    const ParticlePosition* const previousPositions = particles.previousPositions;
    const std::uint32_t* const colorsOf = particles.colors;
    for (std::uint32_t i = first; i < end; ++i) {
        Floats head, tail;
        std::memcpy(&head, &positions[i], sizeof head);
        std::memcpy(&tail, &previousPositions[i], sizeof tail);
        const Bits headBits = (Bits((head - origin) * SceneUnitsPerCell) & xyz) | wOne;
        const Bits tailBits = (Bits((tail - origin + StreakTailShift) * SceneUnitsPerCell) & xyz) | wOne;
        const Bits color = {colorsOf[i], 0, 0, 0};
        // Vertex 2i: position, then color0, texCoord0 and color1 = 0, then texCoord1
        // = 0 with eight bytes of zeros that vertex 2i + 1's position overwrites.
        char* const vertices = reinterpret_cast<char*>(&StreakVertices[2 * i]);
        std::memcpy(vertices + 0, &headBits, sizeof headBits);
        std::memcpy(vertices + 16, &color, sizeof color);
        std::memcpy(vertices + 32, &zero, sizeof zero);
        std::memcpy(vertices + 40, &tailBits, sizeof tailBits);
        std::memcpy(vertices + 56, &color, sizeof color);
        std::memcpy(vertices + 64, &zero, sizeof zero);
    }
}

#if defined(__x86_64__)
using Floats16 = float __attribute__((vector_size(64)));
using Bits16 = std::uint32_t __attribute__((vector_size(64)));

// Four particles' vertices are 80 words: five lines of sixteen. The lines are
// shuffled from two registers, `head` (lanes 0–15: the four heads, w = 1) and
// `tail` (lanes 16–31: the four tails, w = the colour); this gives the register
// lane of each word, or −1 for a word that is always zero.
constexpr int LineWordSource(int word)
{
    const int particle = word / 20;
    const int field = word % 20;  // the words of SceneVertex, then those of the second vertex
    if (field < 4) return 4 * particle + field;                      // head x, y, z, 1
    if (field == 4 || field == 14) return 16 + 4 * particle + 3;     // color0
    if (field >= 10 && field < 13) return 16 + 4 * particle + field - 10;  // tail x, y, z
    if (field == 13) return 4 * particle + 3;                        // 1
    return -1;
}

template <int Line, std::size_t... Lane>
[[gnu::target("avx512f"), gnu::always_inline]] inline void StoreLine(
    SceneVertex* four, const Bits16& head, const Bits16& tail, std::index_sequence<Lane...>)
{
    constexpr Bits16 kept = {(LineWordSource(16 * Line + int(Lane)) < 0 ? 0u : ~0u)...};
    const Bits16 line =
        __builtin_shufflevector(head, tail, std::max(0, LineWordSource(16 * Line + int(Lane)))...) & kept;
    std::memcpy(reinterpret_cast<char*>(four) + sizeof line * Line, &line, sizeof line);
}

template <std::size_t... Line>
[[gnu::target("avx512f"), gnu::always_inline]] inline void StoreLines(
    SceneVertex* four, const Bits16& head, const Bits16& tail, std::index_sequence<Line...>)
{
    (StoreLine<int(Line)>(four, head, tail, std::make_index_sequence<16>{}), ...);
}

// Four particles at a time, each 64-byte line built whole in a register and
// stored straight into the array: five stores for four particles, where the
// pieces take twenty-four; the build then takes about as long as copying
// the bytes it reads and writes. Streaming stores were no faster here, and
// would leave the array in memory for the device to read back. The pieces
// build the last particles.
[[gnu::target("avx512f")]] void BuildInLines(const ParticleAdvection& particles, std::uint32_t first, std::uint32_t end)
{
    static_assert(sizeof(SceneVertex) * 2 * 4 == 5 * sizeof(Bits16));
    const Floats16 origin = {GridOriginX, GridOriginY, GridOriginZ, 0.0f, GridOriginX, GridOriginY, GridOriginZ, 0.0f,
                             GridOriginX, GridOriginY, GridOriginZ, 0.0f, GridOriginX, GridOriginY, GridOriginZ, 0.0f};
    const Bits16 one = {OneBits};
    // Locals, so that the stores into the array cannot be taken to change them.
    const ParticlePosition* const positions = particles.positions;
    const ParticlePosition* const previousPositions = particles.previousPositions;
    const std::uint32_t* const colorsOf = particles.colors;
    std::uint32_t i = first;
    for (; i + 4 <= end; i += 4) {
        Floats16 head, tail;
        std::memcpy(&head, &positions[i], sizeof head);
        std::memcpy(&tail, &previousPositions[i], sizeof tail);
        // An intrinsic, as GCC widens a 16-byte vector through the stack; the
        // masked form with every lane kept, as the plain one warns in GCC 12.
        const __m128i fourColors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&colorsOf[i]));
        const Bits16 colors = Bits16(_mm512_maskz_broadcast_i32x4(0xffff, fourColors));
        const Bits16 headBits = Bits16((head - origin) * SceneUnitsPerCell);
        const Bits16 tailBits = Bits16((tail - origin + StreakTailShift) * SceneUnitsPerCell);
        const Bits16 headOne =
            __builtin_shufflevector(headBits, one, 0, 1, 2, 16, 4, 5, 6, 16, 8, 9, 10, 16, 12, 13, 14, 16);
        const Bits16 tailColor =
            __builtin_shufflevector(tailBits, colors, 0, 1, 2, 16, 4, 5, 6, 17, 8, 9, 10, 18, 12, 13, 14, 19);
        StoreLines(&StreakVertices[2 * i], headOne, tailColor, std::make_index_sequence<5>{});
    }
    BuildInPieces(particles, i, end);
}

StreakBuilder LinesBuilder()
{
    return __builtin_cpu_supports("avx512f") ? BuildInLines : nullptr;
}
#else
StreakBuilder LinesBuilder()
{
    return nullptr;
}
#endif

StreakBuilder BuilderFor(StreakBuildWidth width)
{
    switch (width) {
    case StreakBuildWidth::Widest:
        return LinesBuilder() != nullptr ? LinesBuilder() : BuildInPieces;
    case StreakBuildWidth::Sixteen:
        return BuildInPieces;
    case StreakBuildWidth::SixtyFour:
        return LinesBuilder();
    }
    return nullptr;
}

StreakBuilder& ChosenBuilder()
{
    static StreakBuilder chosen = BuilderFor(StreakBuildWidth::Widest);
    return chosen;
}

}  // namespace

bool UseStreakBuildWidth(StreakBuildWidth width)
{
    const StreakBuilder builder = BuilderFor(width);
    if (builder == nullptr) return false;
    ChosenBuilder() = builder;
    return true;
}

std::uint32_t BuildStreakVertices(const ParticleAdvection& particles)
{
    const std::uint32_t count = std::min(particles.count, ParticleAdvection::ParticleCount);
    ChosenBuilder()(particles, 0, count);
    return count;
}

void DrawSphereMarker(IDirect3DDevice9* device, ID3DXEffect* effect, const D3DXVECTOR3& centre)
{
    effect->BeginPass(SphereMarkerPass);

    // All corners carry the centre, with the radius as w; texCoord0 is the corner's
    // offset from the centre, texCoord1 its place in the unit square.
    constexpr float r = SphereMarkerRadius;
    const SceneVertex corners[4] = {
        {{centre.x, centre.y, centre.z, r}, SphereMarkerColor, {-r,  r}, SphereMarkerColor, {0.0f, 0.0f}},
        {{centre.x, centre.y, centre.z, r}, SphereMarkerColor, { r,  r}, SphereMarkerColor, {1.0f, 0.0f}},
        {{centre.x, centre.y, centre.z, r}, SphereMarkerColor, {-r, -r}, SphereMarkerColor, {0.0f, 1.0f}},
        {{centre.x, centre.y, centre.z, r}, SphereMarkerColor, { r, -r}, SphereMarkerColor, {1.0f, 1.0f}},
    };
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, SceneVertexStride);

    effect->EndPass();
}

void DrawOverlay(IDirect3DDevice9* device, ID3DXEffect* effect, IDirect3DTexture9* texture, float x, float y)
{
    D3DSURFACE_DESC image{};
    texture->GetLevelDesc(0, &image);

    effect->SetTexture(effect->GetParameterByName(nullptr, "baseTexture"), texture);
    effect->BeginPass(OverlayPass);

    D3DSURFACE_DESC target{};
    IDirect3DSurface9* targetSurface = nullptr;
    device->GetRenderTarget(0, &targetSurface);
    if (targetSurface != nullptr) {
        targetSurface->GetDesc(&target);
        targetSurface->Release();
    }

    // Pixel rectangle to clip space, shifted half a pixel up and left so that each
    // texel lands on exactly one pixel.
    const float pixelWidth = 2.0f / static_cast<float>(target.Width);
    const float pixelHeight = 2.0f / static_cast<float>(target.Height);
    const float x0 = (x - 0.5f) * pixelWidth - 1.0f;
    const float x1 = (x + static_cast<float>(image.Width) - 0.5f) * pixelWidth - 1.0f;
    const float y0 = 1.0f - (y - 0.5f) * pixelHeight;
    const float y1 = 1.0f - (y + static_cast<float>(image.Height) - 0.5f) * pixelHeight;

    const SceneVertex corners[4] = {
        {{x0, y0, 0.0f, 1.0f}, OverlayColor, {0.0f, 0.0f}, 0, {0.0f, 0.0f}},
        {{x1, y0, 0.0f, 1.0f}, OverlayColor, {1.0f, 0.0f}, 0, {0.0f, 0.0f}},
        {{x0, y1, 0.0f, 1.0f}, OverlayColor, {0.0f, 1.0f}, 0, {0.0f, 0.0f}},
        {{x1, y1, 0.0f, 1.0f}, OverlayColor, {1.0f, 1.0f}, 0, {0.0f, 0.0f}},
    };
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, SceneVertexStride);

    effect->EndPass();
}
