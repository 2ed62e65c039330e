// The per-frame streak data and the two draws that begin a pass of their own.
#include "SceneGeometry.h"

#include <algorithm>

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

std::uint32_t BuildStreakVertices(const ParticleAdvection& particles)
{
    const std::uint32_t count = std::min(particles.count, ParticleAdvection::ParticleCount);
    for (std::uint32_t i = 0; i < count; ++i) {
        const ParticlePosition& head = particles.positions[i];
        const ParticlePosition& tail = particles.previousPositions[i];
        const D3DCOLOR color = particles.colors[i];
        StreakVertices[2 * i] = ColoredVertex((head.x - GridOriginX) * SceneUnitsPerCell,
                                              (head.y - GridOriginY) * SceneUnitsPerCell,
                                              (head.z - GridOriginZ) * SceneUnitsPerCell, color);
        StreakVertices[2 * i + 1] = ColoredVertex((tail.x - GridOriginX + StreakTailShift) * SceneUnitsPerCell,
                                                  (tail.y - GridOriginY + StreakTailShift) * SceneUnitsPerCell,
                                                  (tail.z - GridOriginZ + StreakTailShift) * SceneUnitsPerCell, color);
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
