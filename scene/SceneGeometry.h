// The vertex and index data of every draw of the frame, in scene coordinates, and
// the two draws that begin a pass of their own: the sphere marker and the overlay.
//
// Scene coordinates: grid position p is drawn at ((p.x − 12) × 0.5, (p.y − 6) × 0.5,
// (p.z − 12) × 0.5), y up, so the tank's interior (cells 1 to 22) spans −5.5 to 5.5
// in x and z and −2.5 to 8.5 in y.
#pragma once

#include <array>
#include <cstdint>

#include "ParticleAdvection.h"
#include "SceneVertex.h"
#include "d3dx9.h"

inline constexpr D3DCOLOR FloorGridColor    = 0x40ffc090;  // peach, alpha 0x40
inline constexpr D3DCOLOR XAxisColor        = 0x80ff4040;  // red, alpha 0x80
inline constexpr D3DCOLOR ZAxisColor        = 0x804040ff;  // blue, alpha 0x80
inline constexpr D3DCOLOR TankColor         = 0xff90e0ff;  // opaque light blue
inline constexpr D3DCOLOR WallOutlineColor  = 0xff90ffe0;  // opaque light green
inline constexpr D3DCOLOR PanelColor        = 0x2090ffe0;  // light green, alpha 0x20
inline constexpr D3DCOLOR SphereMarkerColor = 0x8080ffff;  // cyan, alpha 0x80
inline constexpr D3DCOLOR OverlayColor      = 0xffffffff;  // opaque white

// A pass-0 vertex: a scene position with w = 1 and a colour, every other field zero.
constexpr SceneVertex ColoredVertex(float x, float y, float z, D3DCOLOR color)
{
    return SceneVertex{{x, y, z, 1.0f}, color, {0.0f, 0.0f}, 0, {0.0f, 0.0f}};
}

// 66 lines on the floor plane y = −3, spaced 2 apart over a 64-unit square: 33
// along x (at z = 2k), then 33 along z (at x = 2k), k = −16 … 16.
inline constexpr int FloorGridLineCount = 66;
inline constexpr std::array<SceneVertex, 2 * FloorGridLineCount> FloorGrid = [] {
    std::array<SceneVertex, 2 * FloorGridLineCount> lines{};
    for (int k = -16; k <= 16; ++k) {
        const float at = 2.0f * static_cast<float>(k);
        const int alongX = 2 * (k + 16);
        const int alongZ = 2 * (k + 16 + 33);
        lines[alongX]     = ColoredVertex(-32.0f, -3.0f, at, FloorGridColor);
        lines[alongX + 1] = ColoredVertex( 32.0f, -3.0f, at, FloorGridColor);
        lines[alongZ]     = ColoredVertex(at, -3.0f, -32.0f, FloorGridColor);
        lines[alongZ + 1] = ColoredVertex(at, -3.0f,  32.0f, FloorGridColor);
    }
    return lines;
}();

// The x axis, then the z axis, on the floor plane; drawn over the grid's middle lines.
inline constexpr int AxisLineCount = 2;
inline constexpr SceneVertex AxisLines[2 * AxisLineCount] = {
    ColoredVertex(-32.0f, -3.0f,   0.0f, XAxisColor),
    ColoredVertex( 32.0f, -3.0f,   0.0f, XAxisColor),
    ColoredVertex(  0.0f, -3.0f, -32.0f, ZAxisColor),
    ColoredVertex(  0.0f, -3.0f,  32.0f, ZAxisColor),
};

// 0–3 the tank's bottom rectangle, 4–7 its top; the bottom reaches x = 6.0 on its
// +x side, so the two vertical edges there lean outwards towards the bottom (the
// bottom panel follows it). 8–11 the upper face of the horizontal wall (grid
// y = 9, x 1 … 23, z 5 … 23), 12–15 the −x face of the vertical wall (grid
// x = 12, y 1 … 21, z 1 … 20).
inline constexpr int TankOutlineVertexCount = 16;
inline constexpr SceneVertex TankOutline[TankOutlineVertexCount] = {
    ColoredVertex(-5.5f, -2.5f, -5.5f, TankColor),
    ColoredVertex( 6.0f, -2.5f, -5.5f, TankColor),
    ColoredVertex( 6.0f, -2.5f,  5.5f, TankColor),
    ColoredVertex(-5.5f, -2.5f,  5.5f, TankColor),
    ColoredVertex(-5.5f,  8.5f, -5.5f, TankColor),
    ColoredVertex( 5.5f,  8.5f, -5.5f, TankColor),
    ColoredVertex( 5.5f,  8.5f,  5.5f, TankColor),
    ColoredVertex(-5.5f,  8.5f,  5.5f, TankColor),
    ColoredVertex(-5.5f,  1.5f, -3.5f, WallOutlineColor),
    ColoredVertex( 5.5f,  1.5f, -3.5f, WallOutlineColor),
    ColoredVertex( 5.5f,  1.5f,  5.5f, WallOutlineColor),
    ColoredVertex(-5.5f,  1.5f,  5.5f, WallOutlineColor),
    ColoredVertex( 0.0f,  7.5f, -5.5f, WallOutlineColor),
    ColoredVertex( 0.0f,  7.5f,  4.0f, WallOutlineColor),
    ColoredVertex( 0.0f, -2.5f,  4.0f, WallOutlineColor),
    ColoredVertex( 0.0f, -2.5f, -5.5f, WallOutlineColor),
};

// Line lists into TankOutline, one pair of vertex numbers per line.
inline constexpr WORD TankEdges[] = {
    0, 1,   1, 2,   2, 3,   3, 0,   // bottom
    4, 5,   5, 6,   6, 7,   7, 4,   // top
    0, 4,   1, 5,   2, 6,   3, 7,   // the four vertical edges
};
inline constexpr WORD HorizontalWallEdges[] = {
    8, 9,   9, 10,   10, 11,   11, 8,
};
inline constexpr WORD VerticalWallEdges[] = {
    12, 13,   13, 14,   14, 15,   15, 12,
};

// Translucent quads, each a triangle strip of two triangles.
inline constexpr SceneVertex HorizontalWallPanel[4] = {
    ColoredVertex(-5.5f,  1.5f, -3.5f, PanelColor),
    ColoredVertex( 5.5f,  1.5f, -3.5f, PanelColor),
    ColoredVertex(-5.5f,  1.5f,  5.5f, PanelColor),
    ColoredVertex( 5.5f,  1.5f,  5.5f, PanelColor),
};
inline constexpr SceneVertex VerticalWallPanel[4] = {
    ColoredVertex( 0.0f,  7.5f, -5.5f, PanelColor),
    ColoredVertex( 0.0f,  7.5f,  4.0f, PanelColor),
    ColoredVertex( 0.0f, -2.5f, -5.5f, PanelColor),
    ColoredVertex( 0.0f, -2.5f,  4.0f, PanelColor),
};
inline constexpr SceneVertex TankBottomPanel[4] = {
    ColoredVertex(-5.5f, -2.5f, -5.5f, PanelColor),
    ColoredVertex( 6.0f, -2.5f, -5.5f, PanelColor),
    ColoredVertex(-5.5f, -2.5f,  5.5f, PanelColor),
    ColoredVertex( 6.0f, -2.5f,  5.5f, PanelColor),
};

// Two vertices per tracer, rewritten every frame by BuildStreakVertices: static
// storage, so that no frame allocates; aligned to a cache line.
alignas(64) extern SceneVertex StreakVertices[2 * ParticleAdvection::ParticleCount];

// Fills StreakVertices for the tracer's `count` particles (at most ParticleCount)
// and returns how many streaks that is, the count to draw: vertex 2i at the
// particle's position, vertex 2i + 1 at its previous position moved by 0.06 grid
// units along each axis, so that a particle at rest still shows as a short line.
std::uint32_t BuildStreakVertices(const ParticleAdvection& particles);

// The register widths the streaks are built in. The build uses the widest the
// CPU has; every width gives the same bits, and tests and benchmarks force each
// in turn to show it.
enum class StreakBuildWidth {
    Widest,     // the widest this CPU runs: the default
    Sixteen,    // 16-byte stores, six a particle, straight into the array: every target
    SixtyFour,  // whole 64-byte lines, four particles at a time: AVX-512 on x86
};

// Makes every later BuildStreakVertices use `width`. Returns false, and changes
// nothing, when this build or CPU has no code for it.
bool UseStreakBuildWidth(StreakBuildWidth width);

// The effect's passes, by the numbers the effect gives them.
inline constexpr UINT LinePass = 0;          // every scene-coordinate draw: grid, axes, streaks, outlines, panels
inline constexpr UINT OverlayPass = 3;       // the overlay image, one texel per pixel
inline constexpr UINT SphereMarkerPass = 8;  // the sphere marker, a quad shaded as a ball

// Where the frame draws the sphere marker, in scene coordinates.
inline const D3DXVECTOR3 SphereMarkerCentre{3.0f, 5.0f, -2.0f};
// Half-width of the marker's quad, in scene units.
inline constexpr float SphereMarkerRadius = 2.2f;

// In SphereMarkerPass: a quad of half-width 2.2 about `centre` (scene
// coordinates) that the effect spreads and shades as a ball.
void DrawSphereMarker(IDirect3DDevice9* device, ID3DXEffect* effect, const D3DXVECTOR3& centre);

// In OverlayPass: `texture` one texel per pixel with its top-left corner at
// render-target pixel (x, y).
void DrawOverlay(IDirect3DDevice9* device, ID3DXEffect* effect, IDirect3DTexture9* texture, float x, float y);
