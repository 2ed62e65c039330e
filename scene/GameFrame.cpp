// One frame of the scene: camera, keys, one lattice step and one tracer step, and
// every draw, inside one Direct3D scene and one begun effect technique. No result
// is examined and nothing is allocated.
#include "Game.h"

#include "FramePhases.h"
#include "KeyboardFeatures.h"
#include "OrbitCamera.h"
#include "Render.h"
#include "SceneGeometry.h"
#include "Simulation.h"

namespace {

constexpr D3DCOLOR BackgroundColor = 0xff404040;  // opaque dark grey

// The overlay image's size in pixels; the frame puts it in the lower right corner.
constexpr UINT OverlayWidth = 448;
constexpr UINT OverlayHeight = 128;

// Pixel-shader stages 0 to 15; the vertex-texture samplers' indices do not follow 15, so they are
// listed apart.
constexpr DWORD PixelSamplerCount = 16;
constexpr DWORD VertexSamplers[] = {
    D3DVERTEXTEXTURESAMPLER0,
    D3DVERTEXTEXTURESAMPLER1,
    D3DVERTEXTEXTURESAMPLER2,
    D3DVERTEXTEXTURESAMPLER3,
};

// The source is always weighted by its alpha and only the destination factor varies: InvSrcAlpha
// mixes the source over what is there, One adds it on top.
void SetBlend(IDirect3DDevice9* device, D3DBLEND destination)
{
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, destination);
}

void DrawLines(IDirect3DDevice9* device, const SceneVertex* vertices, UINT lineCount)
{
    device->DrawPrimitiveUP(D3DPT_LINELIST, lineCount, vertices, SceneVertexStride);
}

// Each pair of indices is one line, so 24 indices draw 12 edges; every index must stay below
// TankOutlineVertexCount, the vertex range handed to the device.
template <std::size_t IndexCount>
void DrawOutline(IDirect3DDevice9* device, const WORD (&edges)[IndexCount])
{
    device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, TankOutlineVertexCount, IndexCount / 2, edges,
                                   D3DFMT_INDEX16, TankOutline, SceneVertexStride);
}

void DrawPanel(IDirect3DDevice9* device, const SceneVertex (&panel)[4])
{
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, panel, SceneVertexStride);
}

}  // namespace

void UnbindTextures()
{
    IDirect3DDevice9* device = render.device;
    for (DWORD stage = 0; stage < PixelSamplerCount; ++stage)
        device->SetTexture(stage, nullptr);
    for (DWORD sampler : VertexSamplers)
        device->SetTexture(sampler, nullptr);
}

bool Game::Frame()
{
    IDirect3DDevice9* device = render.device;
    ID3DXEffect* effect = render.effect;

    // The Frame phase opens before BeginScene and closes after EndScene, so its total also holds
    // the lattice, tracer and streak phases timed inside it.
    BeginFramePhase(FramePhase::Frame);
    device->BeginScene();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    UpdateCamera();

    effect->SetTechnique("TStandard");
    UINT passCount = 0;
    // With D3DXFX_DONOTSAVESTATE, End leaves the device's states as they are, so the states set
    // below carry into the next frame, which sets them again.
    effect->Begin(&passCount, D3DXFX_DONOTSAVESTATE);

    // Keys are read before the lattice step below, so a wall or inflow switched on in this frame
    // already acts on this frame's step.
    ApplyKeyboardFeatures();

    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetBlend(device, D3DBLEND_INVSRCALPHA);

    SetCameraMatrices();
    UnbindTextures();

    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    device->SetRenderTarget(0, backBuffer);
    if (backBuffer != nullptr)
        backBuffer->Release();  // the device keeps its own reference

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, BackgroundColor, 1.0f, 0);
    device->SetVertexDeclaration(vertexDeclaration);

    // The marker alone writes depth, so what lies behind the ball is hidden.
    if (sphereEnabled) {
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        DrawSphereMarker(device, effect, SphereMarkerCentre);
        // Depth writes go off again at once, so the later lines and panels are tested against the
        // marker without hiding one another.
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    }

    effect->BeginPass(LinePass);
    device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, TRUE);
    DrawLines(device, FloorGrid.data(), FloorGridLineCount);
    DrawLines(device, AxisLines, AxisLineCount);
    device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, FALSE);
    effect->EndPass();

    // The lattice steps before the tracers advance, and the streaks are built only after both, so
    // the lines drawn show the positions this frame's advance gives.
    BeginFramePhase(FramePhase::LatticeStep);
    fluidFlow.Step();
    EndFramePhase(FramePhase::LatticeStep);
    BeginFramePhase(FramePhase::Tracer);
    particleAdvection.Advance();
    EndFramePhase(FramePhase::Tracer);

    device->SetVertexDeclaration(vertexDeclaration);

    effect->BeginPass(LinePass);
    device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, TRUE);
    BeginFramePhase(FramePhase::StreakBuild);
    // The count is the particle count capped at ParticleCount; each particle has two vertices and
    // makes one line, so 1000 particles give 2000 vertices and 1000 lines.
    const std::uint32_t streakCount = BuildStreakVertices(particleAdvection);
    EndFramePhase(FramePhase::StreakBuild);
    DrawLines(device, StreakVertices, streakCount);
    DrawOutline(device, TankEdges);
    if (horizontalWallEnabled)
        DrawOutline(device, HorizontalWallEdges);
    if (verticalWallEnabled)
        DrawOutline(device, VerticalWallEdges);
    // Source times its alpha is added onto the target, so the three panels give the same sum in
    // any order, save where a channel clamps at full.
    SetBlend(device, D3DBLEND_ONE);  // the panels add light
    if (horizontalWallEnabled)
        DrawPanel(device, HorizontalWallPanel);
    if (verticalWallEnabled)
        DrawPanel(device, VerticalWallPanel);
    DrawPanel(device, TankBottomPanel);
    SetBlend(device, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, FALSE);
    effect->EndPass();

    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    SetBlend(device, D3DBLEND_INVSRCALPHA);
    // The image's top-left pixel, placed so that its lower-right edge meets the back buffer's: for
    // 1280 by 720 this is (832, 592).
    const UINT overlayX = static_cast<UINT>(render.width) - OverlayWidth;
    const UINT overlayY = static_cast<UINT>(render.height) - OverlayHeight;
    DrawOverlay(device, effect, overlayTexture, static_cast<float>(overlayX), static_cast<float>(overlayY));

    effect->End();
    device->EndScene();
    EndFramePhase(FramePhase::Frame);
    return true;
}
