// The per-frame streak data and the two draws that begin a pass of their own.
#include "SceneGeometry.h"

#include <algorithm>
#include <cstring>

SceneVertex StreakVertices[2 * ParticleAdvection::ParticleCount];

namespace {

// Grid to scene coordinates: half a scene unit per cell, grid (12, 6, 12) at the origin.
constexpr float SceneUnitsPerCell = 0.5f;
constexpr float GridOriginX = 12.0f;
constexpr float GridOriginY = 6.0f;
constexpr float GridOriginZ = 12.0f;

// The tail of a streak is its previous position moved this far along each axis,
// in grid units, so that a particle at rest still draws a short line.
constexpr float StreakTailShift = 0.06f;

}  // namespace

// Each particle's two vertices are built in registers, with the same
// arithmetic, lane for lane, as ColoredVertex of the shifted coordinates.
// They are written in chunks to a small buffer that stays in the first-level
// cache and each chunk is then copied out whole: the library's copy of a whole
// chunk writes full cache lines without first reading them, which single
// stores cannot do. The lines stay cached (no non-temporal stores): the device
// reads the array right after.
std::uint32_t BuildStreakVertices(const ParticleAdvection& particles)
{
    using Floats = float __attribute__((vector_size(16)));
    using Bits = std::uint32_t __attribute__((vector_size(16)));
    static_assert(sizeof(SceneVertex) * 2 == 5 * sizeof(Floats));
    constexpr std::uint32_t ChunkParticles = 128;  // 10 KiB of vertices
    alignas(64) Bits chunk[5 * ChunkParticles];
    const std::uint32_t count = std::min(particles.count, ParticleAdvection::ParticleCount);
    const Floats origin = {GridOriginX, GridOriginY, GridOriginZ, 0.0f};
    // __builtin_bit_cast: the browser build's standard library has no std::bit_cast.
    const Bits one = {__builtin_bit_cast(std::uint32_t, 1.0f), 0, 0, 0};
    for (std::uint32_t start = 0; start < count; start += ChunkParticles) {
        const std::uint32_t end = std::min(count, start + ChunkParticles);
        Bits* pieces = chunk;
        for (std::uint32_t i = start; i < end; ++i, pieces += 5) {
            Floats head, tail;
            std::memcpy(&head, &particles.positions[i], sizeof head);
            std::memcpy(&tail, &particles.previousPositions[i], sizeof tail);
            const Bits headBits = Bits((head - origin) * SceneUnitsPerCell);
            const Bits tailBits = Bits((tail - origin + StreakTailShift) * SceneUnitsPerCell);
            const Bits color = {particles.colors[i], 0, 0, 0};
            // Vertex 2i: position, color0, texCoord0, color1, texCoord1; then vertex 2i + 1.
            pieces[0] = __builtin_shufflevector(headBits, one, 0, 1, 2, 4);
            pieces[1] = color;
            pieces[2] = __builtin_shufflevector(tailBits, one, 5, 6, 0, 1);
            pieces[3] = __builtin_shufflevector(tailBits, __builtin_shufflevector(one, color, 0, 4, 1, 2), 2, 4, 5, 6);
            pieces[4] = Bits{};
        }
        std::memcpy(&StreakVertices[2 * start], chunk, (end - start) * 2 * sizeof(SceneVertex));
    }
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
