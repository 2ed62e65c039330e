// What the device tests share: the module d3d9.so loaded from the test's own
// folder as the renderer loads it, a GL window, a device with the program's
// present parameters, shaders written straight in GLSL, and back-buffer reads.
#pragma once

#include "Direct3DModule.h"
#include "Win32Sdl.h"
#include "d3d9.h"

#include <gtest/gtest.h>

#include <vector>

// The program's vertex layout: 40 bytes, as the scene's declaration describes it.
struct TestVertex {
    float position[4];
    D3DCOLOR color0;
    float texCoord0[2];
    D3DCOLOR color1;
    float texCoord1[2];
};
static_assert(sizeof(TestVertex) == 40);

extern const D3DVERTEXELEMENT9 TestVertexElements[];

// Row-vector matrix (Direct3D's convention, row i in registers c(r+i)) that takes
// pixel coordinates of a 640 × 480 target to clip space: (px, py) lands on the
// centre of pixel (px, py) when both are whole numbers.
extern const float PixelToClip[16];

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the given client size, and its handle.
    void OpenWindow(int width, int height, bool shown);
    // The program's present parameters (640 × 480 A8R8G8B8, two buffers, 16-bit
    // depth), without waiting for the retrace.
    static D3DPRESENT_PARAMETERS ProgramPresentParameters();
    // Creates device with the program's parameters; fails the test on error.
    void CreateDevice();

    // Shaders of the tests: the position transformed by c0..c3, colour0 passed
    // on; or the position as given, colour from sampler 0 at texCoord0.
    void UseColorShaders(const float matrix[16]);
    void UseTextureShaders();

    // The back buffer, read back top row first, as 0xAARRGGBB per pixel.
    std::vector<DWORD> ReadBackBuffer();
    static DWORD Pixel(const std::vector<DWORD>& pixels, int x, int y) { return pixels[y * 640 + x]; }

    // A quad from pixel corner (x0, y0) to (x1, y1) at depth z, as a strip.
    static std::vector<TestVertex> Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR color);
    void DrawStrip(const std::vector<TestVertex>& vertices);

    SDL_Window* sdlWindow = nullptr;
    Win32Window windowRecord{};
    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
};
