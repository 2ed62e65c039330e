// Frames of the demo's drawing on the d3d9 module alone, in the order and states
// of a real frame: a clear of colour and depth; a quad that writes depth (the
// sphere marker); 100 long lines (the floor grid), some leaving the target far
// enough to be clipped; 65 536 streaks (5.2 MB of 40-byte vertices streamed from
// memory) over the tank's part of the target, as long on screen as the demo's
// (most under 2 pixels, a few up to 48), a few of them off the target; an indexed
// outline; three additive quads; the textured 448 × 128 overlay without depth;
// presentation without waiting for the retrace. Each of the three "passes" sets
// its shaders and its matrix constants, as the effect's passes do. The window and
// the module come from the Win32-like layer, as in the program. The frame rate is
// the "fps" counter, by wall-clock time, since the software rasteriser draws on
// threads of its own. The second variant turns on GL's smooth lines for the line
// draws: the cost the device avoids by declining antialiased lines. GLStreaksOnly
// draws nothing but the 65 536 streaks, without depth test or blending: the floor
// of any frame that shows them. Needs a display (Xvfb will do).
//
// Left out: the effect library itself (its parsing and parameter look-ups; the
// calls it makes on the device are made here directly), the simulation, and the
// streaks' motion: the geometry is the same every frame.
#include "CpuTime.h"
#include "Win32.h"
#include "d3d9.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace {

constexpr UINT Width = 640;
constexpr UINT Height = 480;
constexpr UINT StreakCount = 65536;
constexpr UINT LongLineCount = 100;
constexpr const char* ClassName = "glBenchClass";

struct BenchVertex {
    float position[4];
    D3DCOLOR color0;
    float texCoord0[2];
    D3DCOLOR color1;
    float texCoord1[2];
};
static_assert(sizeof(BenchVertex) == 40);

const D3DVERTEXELEMENT9 BenchVertexElements[] = {
    {0,  0, D3DDECLTYPE_FLOAT4,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR,    0},
    {0, 20, D3DDECLTYPE_FLOAT2,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 28, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR,    1},
    {0, 32, D3DDECLTYPE_FLOAT2,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};

// Pixel coordinates of the 640 × 480 target to clip space, as a row-vector matrix.
const float PixelToClip[16] = {
    2.0f / Width,  0.0f,           0.0f, 0.0f,
    0.0f,         -2.0f / Height,  0.0f, 0.0f,
    0.0f,          0.0f,           1.0f, 0.0f,
   -1.0f,          1.0f,           0.0f, 1.0f,
};

constexpr const char* VertexShader = R"(
out vec4 vColor;
void main()
{
    gl_Position = mat4(d3d_vsc[0], d3d_vsc[1], d3d_vsc[2], d3d_vsc[3]) * in_POSITION0;
    vColor = in_COLOR0;
}
)";

constexpr const char* PixelShader = R"(
in vec4 vColor;
void main() { out_COLOR0 = vColor; }
)";

constexpr const char* OverlayVertexShader = R"(
out vec4 vColor;
out vec2 vTexCoord;
void main()
{
    gl_Position = mat4(d3d_vsc[0], d3d_vsc[1], d3d_vsc[2], d3d_vsc[3]) * in_POSITION0;
    vColor = in_COLOR0;
    vTexCoord = in_TEXCOORD0;
}
)";

constexpr const char* OverlayPixelShader = R"(
in vec4 vColor;
in vec2 vTexCoord;
void main() { out_COLOR0 = vColor * texture(d3d_s0, vTexCoord); }
)";

constexpr UINT OverlayWidth = 448;
constexpr UINT OverlayHeight = 128;

LRESULT BenchWindowProcedure(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, Msg, wParam, lParam);
}

BenchVertex ColoredVertex(float x, float y, float z, D3DCOLOR color, float u = 0.0f, float v = 0.0f)
{
    return {{x, y, z, 1.0f}, color, {u, v}, 0, {0.0f, 0.0f}};
}

// A strip of two triangles over the pixel rectangle.
void AddQuad(std::vector<BenchVertex>* strip, float x0, float y0, float x1, float y1, float z, D3DCOLOR color)
{
    strip->push_back(ColoredVertex(x0, y0, z, color, 0.0f, 0.0f));
    strip->push_back(ColoredVertex(x1, y0, z, color, 1.0f, 0.0f));
    strip->push_back(ColoredVertex(x0, y1, z, color, 0.0f, 1.0f));
    strip->push_back(ColoredVertex(x1, y1, z, color, 1.0f, 1.0f));
}

// How long the demo's streaks are on screen, the larger of their width and height
// in pixels, counted in the demo with the inflow and all three obstacles on
// (frames 30 to 300; the share of each class varied by a few hundredths): per
// thousand streaks, how many are up to each length.
struct StreakLengthClass {
    float pixels;
    std::uint32_t perThousand;
};
constexpr StreakLengthClass StreakLengths[] = {
    { 0.5f, 174},
    { 1.5f, 554},
    { 3.0f, 227},
    { 6.0f,  32},
    {12.0f,   8},
    {24.0f,   2},
    {48.0f,   3},
};
constexpr std::uint32_t StreakLengthDraws = 1000;

// The length of the streak whose draw from 0 … 999 is `draw`.
float StreakLength(float draw)
{
    std::uint32_t below = 0;
    for (const StreakLengthClass& lengthClass : StreakLengths) {
        below += lengthClass.perThousand;
        if (draw < static_cast<float>(below))
            return lengthClass.pixels;
    }
    return StreakLengths[std::size(StreakLengths) - 1].pixels;
}

// The frame's fixed geometry: streaks a few pixels long scattered over the
// target and a little beyond it, long lines across it and out of it, an outline,
// three translucent quads, the marker and the overlay.
struct FrameGeometry {
    std::vector<BenchVertex> streaks;
    std::vector<BenchVertex> longLines;
    std::vector<BenchVertex> outline;
    std::vector<WORD> outlineEdges;
    std::vector<BenchVertex> quads;
    std::vector<BenchVertex> marker;
    std::vector<BenchVertex> overlay;

    FrameGeometry()
    {
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>((seed >> 8) % range);
        };
        for (UINT i = 0; i < StreakCount; ++i) {
            // Over the tank's part of the target, with a few just beyond its edge.
            const float x = 80.0f + next(480);
            const float y = 16.0f + next(500);
            const D3DCOLOR color = 0xff000000u | static_cast<std::uint32_t>(next(0xFFFFFF));
            float dx = 0.0f;
            float dy = 0.0f;
            while (dx == 0.0f && dy == 0.0f) {
                dx = next(7) - 3.0f;
                dy = next(7) - 3.0f;
            }
            const float length = StreakLength(next(StreakLengthDraws));
            const float scale = length / std::max(std::fabs(dx), std::fabs(dy));
            streaks.push_back(ColoredVertex(x, y, 0.5f, color));
            streaks.push_back(ColoredVertex(x + dx * scale, y + dy * scale, 0.5f, color));
        }
        for (UINT i = 0; i < LongLineCount; ++i) {  // every other one far out of the target
            const float reach = i % 2 == 0 ? 0.0f : 4000.0f;
            longLines.push_back(ColoredVertex(-reach, 4.8f * i, 0.4f, 0x40ffc090));
            longLines.push_back(ColoredVertex(639.0f + reach, 479.0f - 4.8f * i, 0.4f, 0x40ffc090));
        }
        for (float z : {0.2f, 0.6f})
            for (const auto& [x, y] : {std::pair{100.0f, 60.0f}, std::pair{540.0f, 60.0f}, std::pair{540.0f, 420.0f},
                                       std::pair{100.0f, 420.0f}})
                outline.push_back(ColoredVertex(x + 300.0f * z, y, z, 0xffffffff));
        outlineEdges = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
        for (float left : {60.0f, 220.0f, 380.0f})
            AddQuad(&quads, left, 80.0f, left + 200.0f, 400.0f, 0.3f, 0x2090ffe0);
        AddQuad(&marker, 400.0f, 100.0f, 440.0f, 140.0f, 0.1f, 0xffff4040);
        AddQuad(&overlay, Width - OverlayWidth - 0.5f, Height - OverlayHeight - 0.5f, Width - 0.5f, Height - 0.5f,
                0.0f, 0xffffffff);
    }
};

class BenchDevice {
public:
    ~BenchDevice()
    {
        for (IUnknown* object : std::initializer_list<IUnknown*>{overlayTexture, overlayPixelShader,
                                                                 overlayVertexShader, pixelShader, vertexShader,
                                                                 declaration, device, direct3d})
            if (object != nullptr)
                object->Release();
        if (module != nullptr)
            FreeLibrary(module);
        if (window != nullptr)
            DestroyWindow(window);
        UnregisterClassA(ClassName, GetModuleHandleA(nullptr));
    }

    // Null on success, else what failed.
    const char* Open()
    {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = BenchWindowProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = ClassName;
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, ClassName, "tankflow-gl-bench", WS_OVERLAPPEDWINDOW, 0, 0, Width, Height,
                                 nullptr, nullptr, windowClass.hInstance, nullptr);
        if (window == nullptr)
            return "no window: is there a display?";
        ShowWindow(window, SW_SHOWDEFAULT);
        module = LoadLibraryA("d3d9.dll");
        auto create = reinterpret_cast<Direct3DCreate9Function>(GetProcAddress(module, "Direct3DCreate9"));
        direct3d = create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
        if (direct3d == nullptr)
            return "d3d9.so did not load beside the executable";
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = Width;
        parameters.BackBufferHeight = Height;
        parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
        parameters.BackBufferCount = 2;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                   &parameters, &device) != D3D_OK ||
            device->CreateVertexDeclaration(BenchVertexElements, &declaration) != D3D_OK ||
            device->CreateVertexShader(reinterpret_cast<const DWORD*>(VertexShader), &vertexShader) != D3D_OK ||
            device->CreatePixelShader(reinterpret_cast<const DWORD*>(PixelShader), &pixelShader) != D3D_OK ||
            device->CreateVertexShader(reinterpret_cast<const DWORD*>(OverlayVertexShader), &overlayVertexShader) !=
                D3D_OK ||
            device->CreatePixelShader(reinterpret_cast<const DWORD*>(OverlayPixelShader), &overlayPixelShader) !=
                D3D_OK ||
            device->CreateTexture(OverlayWidth, OverlayHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                  &overlayTexture, nullptr) != D3D_OK)
            return "the device, its shaders or the overlay could not be created";
        D3DLOCKED_RECT texels{};
        if (overlayTexture->LockRect(0, &texels, nullptr, 0) != D3D_OK)
            return "the overlay could not be filled";
        for (UINT y = 0; y < OverlayHeight; ++y) {
            auto* row = reinterpret_cast<DWORD*>(static_cast<unsigned char*>(texels.pBits) + y * texels.Pitch);
            for (UINT x = 0; x < OverlayWidth; ++x)
                row[x] = ((x / 8 + y / 8) % 2 != 0 ? 0xc0000000u : 0x00000000u) | (x * 0x010101u & 0xffffffu);
        }
        overlayTexture->UnlockRect(0);
        return nullptr;
    }

    // One frame in the scene's states and order: depth test on, depth written
    // by the marker only, blending by source alpha, additive for the quads, the
    // overlay without depth.
    void DrawFrame(const FrameGeometry& geometry, bool smoothLines)
    {
        device->BeginScene();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff404040, 1.0f, 0);
        device->SetVertexDeclaration(declaration);

        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        BeginPass(vertexShader, pixelShader);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, geometry.marker.data(), sizeof(BenchVertex));
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);

        BeginPass(vertexShader, pixelShader);
        if (smoothLines)
            glEnable(GL_LINE_SMOOTH);
        device->DrawPrimitiveUP(D3DPT_LINELIST, LongLineCount, geometry.longLines.data(), sizeof(BenchVertex));
        device->DrawPrimitiveUP(D3DPT_LINELIST, StreakCount, geometry.streaks.data(), sizeof(BenchVertex));
        device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, static_cast<UINT>(geometry.outline.size()),
                                       static_cast<UINT>(geometry.outlineEdges.size() / 2),
                                       geometry.outlineEdges.data(), D3DFMT_INDEX16, geometry.outline.data(),
                                       sizeof(BenchVertex));
        if (smoothLines)
            glDisable(GL_LINE_SMOOTH);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        for (std::size_t quad = 0; quad < geometry.quads.size(); quad += 4)
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &geometry.quads[quad], sizeof(BenchVertex));
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetTexture(0, overlayTexture);
        BeginPass(overlayVertexShader, overlayPixelShader);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, geometry.overlay.data(), sizeof(BenchVertex));
        device->SetTexture(0, nullptr);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    // The streaks alone, in the cheapest states a line can be drawn in: no depth
    // test, no blending, nothing else in the frame. What this costs is the floor
    // of any frame that shows the 65 536 streaks.
    void DrawStreaksOnly(const FrameGeometry& geometry)
    {
        device->BeginScene();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff404040, 1.0f, 0);
        device->SetVertexDeclaration(declaration);
        BeginPass(vertexShader, pixelShader);
        device->DrawPrimitiveUP(D3DPT_LINELIST, StreakCount, geometry.streaks.data(), sizeof(BenchVertex));
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    // What an effect's BeginPass does on the device: the pass's shaders and the
    // constants they read.
    void BeginPass(IDirect3DVertexShader9* passVertexShader, IDirect3DPixelShader9* passPixelShader)
    {
        device->SetVertexShader(passVertexShader);
        device->SetPixelShader(passPixelShader);
        device->SetVertexShaderConstantF(0, PixelToClip, 4);
    }

    HWND window = nullptr;
    HMODULE module = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DVertexShader9* overlayVertexShader = nullptr;
    IDirect3DPixelShader9* overlayPixelShader = nullptr;
    IDirect3DTexture9* overlayTexture = nullptr;
};

// Frames drawn by `draw` until the benchmark has timed enough of them: "fps" by
// wall-clock time, and "cpu_process_ms", the whole process's CPU time per frame,
// rasteriser threads included; on two cores a frame rate of F needs it below
// 2000 / F ms.
template <typename Draw>
void TimeFrames(benchmark::State& state, Draw draw)
{
    for (int frame = 0; frame < 5; ++frame)  // shaders linked, buffers grown
        draw();
    const double cpuStart = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
        draw();
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["cpu_process_ms"] = 1e3 * (ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / frames;
}

void GLFrame(benchmark::State& state)
{
    const bool smoothLines = state.range(0) != 0;
    BenchDevice bench;
    if (const char* failure = bench.Open(); failure != nullptr) {
        state.SkipWithError(failure);
        return;
    }
    const FrameGeometry geometry;
    TimeFrames(state, [&] { bench.DrawFrame(geometry, smoothLines); });
}

void GLStreaksOnly(benchmark::State& state)
{
    BenchDevice bench;
    if (const char* failure = bench.Open(); failure != nullptr) {
        state.SkipWithError(failure);
        return;
    }
    const FrameGeometry geometry;
    TimeFrames(state, [&] { bench.DrawStreaksOnly(geometry); });
}

}  // namespace

BENCHMARK(GLFrame)->ArgName("smooth_lines")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GLStreaksOnly)->UseRealTime()->Unit(benchmark::kMillisecond);
