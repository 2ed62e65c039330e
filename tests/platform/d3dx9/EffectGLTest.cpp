// The effect and the texture loader on the real device (d3d9.so on GL, under
// Xvfb + llvmpipe): a GLSL error is listed at its effect-source line, a pass
// places geometry by its matrix parameter, and a loaded PNG reaches the back
// buffer texel for pixel.
#include "d3dx9.h"
#include "DeviceFixture.h"
#include "TestPng.h"

#include <cstring>
#include <gtest/gtest.h>
#include <spng.h>

namespace {

// Pixel positions and the clip-space arithmetic below depend on these matching the fixture's back
// buffer.
constexpr UINT Width = 640; // the fixture's back buffer
constexpr UINT Height = 480;
constexpr D3DCOLOR ClearColour = 0xff404040;

// Pass 0 transforms by matWorldViewProj and outputs the vertex colour; pass 3 passes positions
// through unchanged and samples baseTexture. There are no passes 1 and 2.
const char* const DrawingEffect = R"(float4x4 matWorldViewProj;
texture  baseTexture;

technique TStandard
{
    pass 0
    {
        VertexShader = <<<
            out vec4 vColor;
            void main() { gl_Position = matWorldViewProj * in_POSITION0; vColor = in_COLOR0; }
        >>>;
        PixelShader = <<<
            in vec4 vColor;
            void main() { out_COLOR0 = vColor; }
        >>>;
    }
    pass 3
    {
        VertexShader = <<<
            out vec2 vTexCoord;
            void main() { gl_Position = in_POSITION0; vTexCoord = in_TEXCOORD0; }
        >>>;
        PixelShader = <<<
            in vec2 vTexCoord;
            void main() { out_COLOR0 = texture(baseTexture, vTexCoord); }
        >>>;
    }
}
)";

class EffectGLTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        // A device is created only if the base SetUp did not already fail fatally.
        if (!HasFatalFailure())
            CreateDevice();
    }

    void TearDown() override
    {
        // The effect is released before the base TearDown, while the device it was created on
        // still exists.
        if (effect)
            effect->Release();
        DeviceFixture::TearDown();
    }

    void CreateDrawingEffect()
    {
        ID3DXBuffer* errors = nullptr;
        // On failure the error listing, if any, is streamed with the assertion message.
        ASSERT_EQ(D3DXCreateEffect(device, DrawingEffect, UINT(std::strlen(DrawingEffect)), nullptr, nullptr,
                                   D3DXSHADER_SKIPVALIDATION, nullptr, &effect, &errors),
                  D3D_OK)
            << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    }

    void BeginFrame()
    {
        // Culling, the depth test and blending are switched off so that each quad lands in the
        // read-back with exactly its own colour, whatever its winding or depth.
        device->BeginScene();
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColour, 1.0f, 0);
    }

    ID3DXEffect* effect = nullptr;
};

TEST_F(EffectGLTest, AGlslErrorIsListedAtItsEffectSourceLine)
{
    const std::string source = R"(float4x4 matWorldViewProj;
technique TStandard
{
    pass 0
    {
        VertexShader = <<<
            void main()
            {
                gl_Position = matWorldViewProj * in_POSITION0;
            }
        >>>;
        PixelShader = <<<
            void main()
            {
                out_COLOR0 = vec4(1.0) +;
            }
        >>>;
    }
}
)";
    ID3DXBuffer* errors = nullptr;
    // Unlike CreateDrawingEffect, this call passes flags 0.
    EXPECT_NE(D3DXCreateEffect(device, source.data(), UINT(source.size()), nullptr, nullptr, 0, nullptr, &effect,
                               &errors),
              D3D_OK);
    EXPECT_EQ(effect, nullptr);
    ASSERT_NE(errors, nullptr);
    const std::string listing = static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
    // rfind with position 0 matches only at the start, so this checks that the listing begins with
    // the prefix.
    EXPECT_EQ(listing.rfind("effect(15): error: ", 0), 0u) << listing;
}

TEST_F(EffectGLTest, APassPlacesGeometryByItsMatrixParameter)
{
    CreateDrawingEffect();
    ASSERT_NE(effect, nullptr);
    // Row-vector convention: scale by 0.5, then move by +0.5 in x. The quad
    // −1..1 lands on clip x 0..1, y −0.5..0.5: pixels x 320..639, y 120..359.
    const D3DXMATRIX transform(0.5f, 0,    0, 0,
                               0,    0.5f, 0, 0,
                               0,    0,    1, 0,
                               0.5f, 0,    0, 1);
    const D3DCOLOR quadColour = 0xff20c0e0;
    BeginFrame();
    UINT passes = 0;
    EXPECT_EQ(effect->SetTechnique("TStandard"), D3D_OK);
    EXPECT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    // The count is one more than the highest pass number, 3, even though passes 1 and 2 do not
    // exist.
    EXPECT_EQ(passes, 4u);
    EXPECT_EQ(effect->SetMatrix(effect->GetParameterByName(nullptr, "matWorldViewProj"), &transform), D3D_OK);
    EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    DrawStrip(Quad(-1, 1, 1, -1, 0.5f, quadColour));
    effect->EndPass();
    effect->End();
    device->EndScene();

    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t{Width} * Height);
    // The quad spans pixels 320..639 by 120..359. (480, 240) is its centre, and (321, 121) and
    // (638, 358) sit one pixel inside its corners.
    EXPECT_EQ(Pixel(pixels, 480, 240), quadColour);
    EXPECT_EQ(Pixel(pixels, 321, 121), quadColour);
    EXPECT_EQ(Pixel(pixels, 638, 358), quadColour);
    EXPECT_EQ(Pixel(pixels, 160, 240), ClearColour); // left of the quad
    EXPECT_EQ(Pixel(pixels, 480, 60), ClearColour);  // above it
    EXPECT_EQ(Pixel(pixels, 480, 420), ClearColour); // below it
}

TEST_F(EffectGLTest, ALoadedPngIsDrawnTexelForPixel)
{
    CreateDrawingEffect();
    ASSERT_NE(effect, nullptr);
    // 3 × 2 RGBA texels, opaque so that the read-back is the texel itself.
    const std::vector<uint8_t> rgba = {255, 0,   0,   255,  0,  255, 0,   255,  0,  0,  255, 255,
                                       255, 255, 0,   255,  10, 20,  30,  255,  200, 100, 50, 255};
    const std::vector<uint8_t> png = EncodeTestPng({3, 2, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, rgba, {}, {}});
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, png.data(), UINT(png.size()), &texture), D3D_OK);
    D3DSURFACE_DESC description;
    ASSERT_EQ(texture->GetLevelDesc(0, &description), D3D_OK);
    EXPECT_EQ(description.Width, 3u);
    EXPECT_EQ(description.Height, 2u);
    EXPECT_EQ(description.Format, D3DFMT_A8R8G8B8);

    // The overlay's placement: top-left corner at pixel (x, y), half a pixel shifted.
    const float x = 100, y = 50, tw = 3, th = 2;
    // The −0.5 follows Direct3D 9's rule that pixel centres lie on whole coordinates. The quad's
    // edges fall at 99.5 and 102.5, so pixel centres 100, 101 and 102 are covered, each near the
    // middle of one texel (u ≈ 1/6, 1/2, 5/6). Here x0 = 99.5 × 2/640 − 1 ≈ −0.689.
    const float x0 = (x - 0.5f) * (2.0f / Width) - 1, x1 = (x + tw - 0.5f) * (2.0f / Width) - 1;
    const float y0 = 1 - (y - 0.5f) * (2.0f / Height), y1 = 1 - (y + th - 0.5f) * (2.0f / Height);
    BeginFrame();
    // The pass count is not wanted here, so null is passed.
    effect->Begin(nullptr, D3DXFX_DONOTSAVESTATE);
    EXPECT_EQ(effect->SetTexture(effect->GetParameterByName(nullptr, "baseTexture"), texture), D3D_OK);
    EXPECT_EQ(effect->BeginPass(3), D3D_OK);
    DrawStrip(Quad(x0, y0, x1, y1, 0, 0xffffffff)); // texture coordinates 0..1 across the quad
    effect->EndPass();
    effect->End();
    device->EndScene();
    // Stage 0 held the texture while the pass was drawn; it is cleared before the test's own
    // reference is dropped.
    device->SetTexture(0, nullptr);
    texture->Release();

    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t{Width} * Height);
    for (UINT j = 0; j < 2; ++j)
        for (UINT i = 0; i < 3; ++i) {
            const uint8_t* texel = &rgba[(j * 3 + i) * 4];
            // D3DCOLOR is A in the top byte, then R, G, B; for example, texel 10, 20, 30, 255 must
            // read back as 0xff0a141e.
            const D3DCOLOR expected = D3DCOLOR{texel[3]} << 24 | D3DCOLOR{texel[0]} << 16 |
                                      D3DCOLOR{texel[1]} << 8 | texel[2];
            EXPECT_EQ(Pixel(pixels, int(100 + i), int(50 + j)), expected) << "texel " << i << "," << j;
        }
    // These probe the pixels just left of, just right of and just below the 3 × 2 block: x 99, x
    // 103 and y 52.
    EXPECT_EQ(Pixel(pixels, 99, 50), ClearColour);
    EXPECT_EQ(Pixel(pixels, 103, 50), ClearColour);
    EXPECT_EQ(Pixel(pixels, 100, 52), ClearColour);
}

} // namespace
