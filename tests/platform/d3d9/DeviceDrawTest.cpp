// The device draws where Direct3D 9 would: clear colours, lines and strips placed
// by the matrices with Direct3D's pixel centres, blending, depth, and a texture
// drawn one texel per pixel by the overlay's formula.
#include "DeviceFixture.h"

#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using DeviceDrawTest = DeviceFixture;

constexpr D3DCOLOR Background = 0xff404040;

// A 50 × 50 quad of a row of quads drawn from pixel (x, 100): its two corners
// and its centre in its colour, and the background just right of it.
void ExpectRowQuad(const std::vector<DWORD>& pixels, int x, D3DCOLOR color)
{
    const auto pixel = [&pixels](int px, int py) { return pixels[py * 640 + px]; };
    for (const auto& [dx, dy] : {std::pair{0, 100}, std::pair{49, 149}, std::pair{25, 125}})
        EXPECT_EQ(pixel(x + dx, dy), color) << "quad at x " << x << ", pixel (" << x + dx << ", " << dy << ")";
    EXPECT_EQ(pixel(x + 50, 125), Background) << "right of the quad at x " << x;
}

int Channel(DWORD color, int shift)
{
    return static_cast<int>((color >> shift) & 0xFF);
}

}  // namespace

TEST_F(DeviceDrawTest, ClearGivesTheExactColourEverywhere)
{
    CreateDevice();
    for (D3DCOLOR color : {0xff404040u, 0x80123456u, 0x00ff00ffu, 0xffffffffu, 0x00000000u}) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
        const std::vector<DWORD> pixels = ReadBackBuffer();
        ASSERT_EQ(pixels.size(), 640u * 480u);
        for (int i : {0, 639, 640 * 240 + 320, 640 * 479, 640 * 480 - 1})
            EXPECT_EQ(pixels[i], color) << "pixel " << i;
    }
}

// A line from one pixel centre to another covers the pixels between them, and a
// strip whose corners sit half a pixel before the first and after the last
// pixel centre covers exactly those pixels: Direct3D 9's centres.
TEST_F(DeviceDrawTest, LinesAndStripsLandWhereTheMatrixPutsThem)
{
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    const D3DCOLOR lineColor = 0xffff0000;
    const TestVertex lines[] = {
        {{100, 50, 0.5f, 1}, lineColor, {}, 0, {}}, {{300, 50, 0.5f, 1}, lineColor, {}, 0, {}},
        {{400, 100, 0.5f, 1}, lineColor, {}, 0, {}}, {{400, 300, 0.5f, 1}, lineColor, {}, 0, {}},
    };
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 2, lines, sizeof(TestVertex)), D3D_OK);
    DrawStrip(Quad(19.5f, 299.5f, 119.5f, 399.5f, 0.5f, 0xff00ff00));
    // The same strip moved 200 pixels right by the matrix's translation row.
    float moved[16];
    std::copy(PixelToClip, PixelToClip + 16, moved);
    moved[12] += 200.0f * PixelToClip[0];
    UseColorShaders(moved);
    DrawStrip(Quad(19.5f, 299.5f, 119.5f, 399.5f, 0.5f, 0xff0000ff));

    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    struct Probe {
        int x, y;
        D3DCOLOR expected;
    };
    const Probe probes[] = {
        {100, 50, lineColor},  {200, 50, lineColor},  {299, 50, lineColor},
        {200, 49, Background}, {200, 51, Background}, {99, 50, Background},
        {400, 100, lineColor}, {400, 200, lineColor}, {399, 200, Background}, {401, 200, Background},
        {20, 300, 0xff00ff00}, {119, 399, 0xff00ff00}, {119, 300, 0xff00ff00}, {20, 399, 0xff00ff00},
        {19, 300, Background}, {120, 300, Background}, {20, 299, Background}, {20, 400, Background},
        {220, 300, 0xff0000ff}, {319, 399, 0xff0000ff}, {219, 350, Background}, {320, 350, Background},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(Pixel(pixels, probe.x, probe.y), probe.expected) << "at (" << probe.x << ", " << probe.y << ")";
}

// Lines and a quad that leave the target, a little (within the device's guard
// band, drawn unclipped) and far (clipped), land on the same pixels as inside it.
TEST_F(DeviceDrawTest, PrimitivesLeavingTheTargetKeepTheirPixels)
{
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    const D3DCOLOR near = 0xffff0000;
    const D3DCOLOR far = 0xff00ff00;
    const TestVertex lines[] = {
        {{-100, 40, 0.5f, 1}, near, {}, 0, {}},  {{700, 40, 0.5f, 1}, near, {}, 0, {}},
        {{60, -200, 0.5f, 1}, near, {}, 0, {}},  {{60, 600, 0.5f, 1}, near, {}, 0, {}},
        {{-9000, 80, 0.5f, 1}, far, {}, 0, {}},  {{9000, 80, 0.5f, 1}, far, {}, 0, {}},
        {{90, -9000, 0.5f, 1}, far, {}, 0, {}},  {{90, 9000, 0.5f, 1}, far, {}, 0, {}},
    };
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 4, lines, sizeof(TestVertex)), D3D_OK);
    DrawStrip(Quad(599.5f, 419.5f, 900.5f, 700.5f, 0.5f, 0xff0000ff));

    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    for (int x : {0, 1, 320, 638, 639}) {
        EXPECT_EQ(Pixel(pixels, x, 40), near) << "row 40, x " << x;
        EXPECT_EQ(Pixel(pixels, x, 80), far) << "row 80, x " << x;
        EXPECT_EQ(Pixel(pixels, x, 39), Background) << "row 39, x " << x;
        EXPECT_EQ(Pixel(pixels, x, 81), Background) << "row 81, x " << x;
    }
    for (int y : {0, 1, 200, 478, 479}) {
        EXPECT_EQ(Pixel(pixels, 60, y), near) << "column 60, y " << y;
        EXPECT_EQ(Pixel(pixels, 90, y), far) << "column 90, y " << y;
        EXPECT_EQ(Pixel(pixels, 59, y), Background) << "column 59, y " << y;
        EXPECT_EQ(Pixel(pixels, 91, y), Background) << "column 91, y " << y;
    }
    for (const auto& [x, y, expected] : {std::tuple{600, 420, 0xff0000ffu}, std::tuple{639, 479, 0xff0000ffu},
                                         std::tuple{599, 450, Background}, std::tuple{620, 419, Background}})
        EXPECT_EQ(Pixel(pixels, x, y), expected) << "at (" << x << ", " << y << ")";
}

// The strip's first triangle runs top-left, top-right, bottom-left: clockwise on
// screen, so Direct3D's default D3DCULL_CCW keeps it and D3DCULL_CW drops it.
TEST_F(DeviceDrawTest, CullModesFollowDirect3DWinding)
{
    CreateDevice();
    UseColorShaders(PixelToClip);
    struct Case {
        DWORD cull;
        bool drawn;
    };
    for (const Case& c : {Case{D3DCULL_NONE, true}, Case{D3DCULL_CCW, true}, Case{D3DCULL_CW, false}}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, c.cull), D3D_OK);
        DrawStrip(Quad(10, 10, 50, 50, 0.5f, 0xffffffff));
        EXPECT_EQ(Pixel(ReadBackBuffer(), 30, 30), c.drawn ? 0xffffffffu : Background) << "cull mode " << c.cull;
    }
}

// Blending in an 8-bit target rounds each channel once; ±1 allows for either
// rounding direction of the products.
TEST_F(DeviceDrawTest, BlendingWithInverseSourceAlphaAndAdditive)
{
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    struct Case {
        DWORD destBlend;
        D3DCOLOR destination;
        D3DCOLOR source;
    };
    const Case cases[] = {
        {D3DBLEND_INVSRCALPHA, 0xff0000ff, 0x80ff0000},
        {D3DBLEND_INVSRCALPHA, 0xff404040, 0x4090e0ff},
        {D3DBLEND_ONE,         0xff404040, 0x2090ffe0},
        {D3DBLEND_ONE,         0xffc0c0c0, 0x80ffffff},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, c.destBlend), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, c.destination, 1.0f, 0);
        DrawStrip(Quad(-0.5f, -0.5f, 639.5f, 479.5f, 0.5f, c.source));
        const DWORD result = Pixel(ReadBackBuffer(), 320, 240);
        const double alpha = Channel(c.source, 24) / 255.0;
        for (int shift : {0, 8, 16, 24}) {
            const double destinationFactor = c.destBlend == D3DBLEND_ONE ? 1.0 : 1.0 - alpha;
            const double expected =
                std::min(255.0, Channel(c.source, shift) * alpha + Channel(c.destination, shift) * destinationFactor);
            EXPECT_NEAR(Channel(result, shift), expected, 1.0)
                << std::hex << "source " << c.source << " over " << c.destination << ", channel at bit " << std::dec
                << shift;
        }
    }
}

// A first quad at depth 0.5, then a second at 0.7 behind it with the depth test
// on: the second shows only where the first wrote no depth. Depth outside 0..1 is
// clipped, as Direct3D's clip space ends at 0.
TEST_F(DeviceDrawTest, DepthTestAndWritesAsSet)
{
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    struct Case {
        DWORD zEnableFirst;
        DWORD zWriteFirst;
        DWORD zEnableSecond;
        float secondDepth;
        D3DCOLOR expected;
    };
    constexpr D3DCOLOR first = 0xffff0000;
    constexpr D3DCOLOR second = 0xff00ff00;
    const Case cases[] = {
        {D3DZB_TRUE,  TRUE,  D3DZB_TRUE,  0.7f,   first},
        {D3DZB_TRUE,  FALSE, D3DZB_TRUE,  0.7f,   second},
        {D3DZB_FALSE, TRUE,  D3DZB_TRUE,  0.7f,   second},
        {D3DZB_TRUE,  TRUE,  D3DZB_FALSE, 0.7f,   second},
        {D3DZB_TRUE,  TRUE,  D3DZB_TRUE,  0.3f,   second},
        {D3DZB_FALSE, FALSE, D3DZB_FALSE, -0.25f, first},
        {D3DZB_FALSE, FALSE, D3DZB_FALSE, 1.25f,  first},
    };
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
        device->SetRenderState(D3DRS_ZENABLE, c.zEnableFirst);
        device->SetRenderState(D3DRS_ZWRITEENABLE, c.zWriteFirst);
        DrawStrip(Quad(100, 100, 200, 200, 0.5f, first));
        device->SetRenderState(D3DRS_ZENABLE, c.zEnableSecond);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        DrawStrip(Quad(100, 100, 200, 200, c.secondDepth, second));
        EXPECT_EQ(Pixel(ReadBackBuffer(), 150, 150), c.expected)
            << "z enable " << c.zEnableFirst << "/" << c.zEnableSecond << ", first writes " << c.zWriteFirst
            << ", second at " << c.secondDepth;
    }
}

// The overlay: a 448 × 128 texture at (192, 352) on 640 × 480, placed in clip
// space with the half-pixel shift, lands texel (i, j) on pixel (192 + i, 352 + j).
TEST_F(DeviceDrawTest, OverlayFormulaMapsEachTexelToOnePixel)
{
    CreateDevice();
    constexpr UINT tw = 448;
    constexpr UINT th = 128;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(tw, th, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    auto texel = [](UINT i, UINT j) -> D3DCOLOR { return 0xff000000u | (i & 0xFF) << 16 | j << 8 | (i >> 8) * 0x80; };
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT j = 0; j < th; ++j) {
        auto* row = reinterpret_cast<DWORD*>(static_cast<unsigned char*>(locked.pBits) + j * locked.Pitch);
        for (UINT i = 0; i < tw; ++i)
            row[i] = texel(i, j);
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, tw);
    EXPECT_EQ(desc.Height, th);

    UseTextureShaders();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    const float x = 192.0f;
    const float y = 352.0f;
    const float W = 640.0f;
    const float H = 480.0f;
    const float x0 = (x - 0.5f) * (2.0f / W) - 1.0f;
    const float x1 = (x + tw - 0.5f) * (2.0f / W) - 1.0f;
    const float y0 = 1.0f - (y - 0.5f) * (2.0f / H);
    const float y1 = 1.0f - (y + th - 0.5f) * (2.0f / H);
    const TestVertex quad[] = {
        {{x0, y0, 0, 1}, 0xffffffff, {0, 0}, 0, {}},
        {{x1, y0, 0, 1}, 0xffffffff, {1, 0}, 0, {}},
        {{x0, y1, 0, 1}, 0xffffffff, {0, 1}, 0, {}},
        {{x1, y1, 0, 1}, 0xffffffff, {1, 1}, 0, {}},
    };
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);

    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    int wrong = 0;
    for (UINT j = 0; j < th; ++j)
        for (UINT i = 0; i < tw; ++i)
            if (Pixel(pixels, 192 + i, 352 + j) != texel(i, j) && ++wrong <= 5)
                ADD_FAILURE() << "texel (" << i << ", " << j << ") shows " << std::hex << Pixel(pixels, 192 + i, 352 + j);
    EXPECT_EQ(wrong, 0);
    for (int j = 352; j < 480; ++j)
        EXPECT_EQ(Pixel(pixels, 191, j), Background) << "left of the overlay, row " << j;
    for (int i = 192; i < 640; ++i)
        EXPECT_EQ(Pixel(pixels, i, 351), Background) << "above the overlay, column " << i;
}

// Every draw from memory streams its vertices through one ring buffer, which a
// frame's streak draw (65 536 lines, 5 MiB here) fills in a few draws. Eight such
// draws, each a row of its own colour, are made before one read-back, so the ring
// wraps twice while earlier draws are still queued: a draw whose vertices were
// overwritten before the driver read them (a wrap without new storage, an offset
// handed out twice) shows another draw's row or colour. A driver that reads the
// vertices during the draw call, as llvmpipe does, cannot show the overwrite;
// wrong offsets and sizes show on any.
TEST_F(DeviceDrawTest, LargeDrawsBeforeOneReadBackEachShowTheirOwnVertices)
{
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    constexpr int DrawCount = 8;
    const auto rowOf = [](int draw) { return 10 + 20 * draw; };
    const auto colorOf = [](int draw) { return 0xff000000u | (30u * (draw + 1)) << 16 | (200u - 20u * draw); };
    std::vector<std::vector<TestVertex>> draws(DrawCount, std::vector<TestVertex>(2 * 65536));
    for (int draw = 0; draw < DrawCount; ++draw) {
        std::vector<TestVertex>& lines = draws[draw];
        const float row = static_cast<float>(rowOf(draw));
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            lines[i] = {{290, row, 0.5f, 1}, colorOf(draw), {}, 0, {}};  // short lines: cheap to raster
            lines[i + 1] = {{310, row, 0.5f, 1}, colorOf(draw), {}, 0, {}};
        }
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 65536, lines.data(), sizeof(TestVertex)), D3D_OK);
    }
    // The caller's copies are gone once the draws have returned: the device must
    // not read them later.
    for (std::vector<TestVertex>& lines : draws)
        std::fill(lines.begin(), lines.end(), TestVertex{{300, 470, 0.5f, 1}, 0xffffffff, {}, 0, {}});

    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    for (int draw = 0; draw < DrawCount; ++draw) {
        EXPECT_EQ(Pixel(pixels, 300, rowOf(draw)), colorOf(draw)) << "draw " << draw;
        EXPECT_EQ(Pixel(pixels, 300, rowOf(draw) + 10), Background) << "between draws " << draw << " and " << draw + 1;
    }
}

// Draws feed only the vertex elements the bound program reads. Two programs take
// the same 40-byte vertices in turn: one reads position and colour0 only, the
// other every element, each into a channel of its own. A draw that left an
// element the program reads unfed (GL then gives it 0, 0, 0, 1), or kept the
// previous program's choice, shows another colour.
TEST_F(DeviceDrawTest, ProgramsReadingSomeOrAllElementsEachGetThem)
{
    constexpr const char* AllElementsVertexShader = R"(
out vec4 vColor0;
out vec4 vColor1;
out vec4 vTexCoords;
void main()
{
    gl_Position = mat4(d3d_vsc[0], d3d_vsc[1], d3d_vsc[2], d3d_vsc[3]) * in_POSITION0;
    vColor0 = in_COLOR0;
    vColor1 = in_COLOR1;
    vTexCoords = vec4(in_TEXCOORD0, in_TEXCOORD1);
}
)";
    constexpr const char* AllElementsPixelShader = R"(
in vec4 vColor0;
in vec4 vColor1;
in vec4 vTexCoords;
void main()
{
    out_COLOR0 = vec4(vColor0.r, vColor1.g, vTexCoords.x + vTexCoords.z, vTexCoords.y + vTexCoords.w);
}
)";
    CreateDevice();
    IDirect3DVertexShader9* allVertexShader = nullptr;
    IDirect3DPixelShader9* allPixelShader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(AllElementsVertexShader), &allVertexShader),
              D3D_OK)
        << device->GetLastShaderLog();
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(AllElementsPixelShader), &allPixelShader),
              D3D_OK)
        << device->GetLastShaderLog();
    UseColorShaders(PixelToClip);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);

    // Red from colour0, green from colour1, blue 32/255 + 64/255 and alpha
    // 0.25 + 0.75 from the two coordinate pairs: 0xff80c060 when all are fed.
    const auto allElementsQuad = [](float x0) {
        std::vector<TestVertex> quad = Quad(x0 - 0.5f, 99.5f, x0 + 49.5f, 149.5f, 0.5f, 0xff800000);
        for (TestVertex& vertex : quad) {
            vertex.texCoord0[0] = 32.0f / 255.0f;
            vertex.texCoord0[1] = 0.25f;
            vertex.color1 = 0x0000c000;
            vertex.texCoord1[0] = 64.0f / 255.0f;
            vertex.texCoord1[1] = 0.75f;
        }
        return quad;
    };
    constexpr D3DCOLOR AllElementsColor = 0xff80c060;
    constexpr D3DCOLOR ColorOnly = 0xff20a040;
    const auto colorOnlyQuad = [&allElementsQuad](float x0) {
        std::vector<TestVertex> quad = allElementsQuad(x0);  // the other elements there, and unread
        for (TestVertex& vertex : quad)
            vertex.color0 = ColorOnly;
        return quad;
    };
    struct Draw {
        float x0;
        bool allElements;
    };
    const Draw draws[] = {{20, false}, {100, true}, {180, false}, {260, true}, {340, true}};
    for (const Draw& draw : draws) {
        device->SetVertexShader(draw.allElements ? allVertexShader : vertexShader);
        device->SetPixelShader(draw.allElements ? allPixelShader : pixelShader);
        DrawStrip(draw.allElements ? allElementsQuad(draw.x0) : colorOnlyQuad(draw.x0));
    }
    allVertexShader->Release();
    allPixelShader->Release();

    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    for (const Draw& draw : draws)
        ExpectRowQuad(pixels, static_cast<int>(draw.x0), draw.allElements ? AllElementsColor : ColorOnly);
}

// The device points its vertex arrays again only when the declaration or the
// stride changes: quads drawn through three declarations and three strides in
// turn, each of its own colour, each land whole and in their colour. One
// declaration has the program's stride and reads colour0 from where colour1
// lies, so only the change of declaration tells it apart.
TEST_F(DeviceDrawTest, LayoutsAndStridesChangingBetweenDrawsAreEachRead)
{
    struct CompactVertex {
        float position[4];
        D3DCOLOR color0;
    };
    struct PaddedVertex {
        TestVertex vertex;
        float padding[2];
    };
    constexpr D3DVERTEXELEMENT9 CompactElements[] = {
        {0, 0,  D3DDECLTYPE_FLOAT4,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR,    0},
        D3DDECL_END(),
    };
    constexpr D3DVERTEXELEMENT9 SecondColorElements[] = {
        {0, offsetof(TestVertex, position), D3DDECLTYPE_FLOAT4,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, offsetof(TestVertex, color1),   D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR,    0},
        D3DDECL_END(),
    };
    CreateDevice();
    IDirect3DVertexDeclaration9* compact = nullptr;
    IDirect3DVertexDeclaration9* secondColor = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(CompactElements, &compact), D3D_OK);
    ASSERT_EQ(device->CreateVertexDeclaration(SecondColorElements, &secondColor), D3D_OK);
    UseColorShaders(PixelToClip);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);

    enum class Layout { Program, Compact, Padded, SecondColor };
    struct Draw {
        float x0;
        Layout layout;
        D3DCOLOR color;
    };
    const Draw draws[] = {
        {20,  Layout::Program, 0xff20a040},
        {100, Layout::Compact, 0xffc02060},
        {180, Layout::Padded,  0xff6040e0},
        {260, Layout::Program, 0xffe0e020},
        {340, Layout::Compact, 0xff10f0f0},
        {420, Layout::SecondColor, 0xff80ff00},
        {500, Layout::Program, 0xff0000c0},
    };
    for (const Draw& draw : draws) {
        const std::vector<TestVertex> quad = Quad(draw.x0 - 0.5f, 99.5f, draw.x0 + 49.5f, 149.5f, 0.5f, draw.color);
        if (draw.layout == Layout::Compact) {
            std::vector<CompactVertex> vertices;
            for (const TestVertex& vertex : quad)
                vertices.push_back({{vertex.position[0], vertex.position[1], vertex.position[2], vertex.position[3]},
                                    vertex.color0});
            device->SetVertexDeclaration(compact);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), sizeof(CompactVertex)), D3D_OK);
            continue;
        }
        if (draw.layout == Layout::SecondColor) {
            std::vector<TestVertex> vertices = quad;
            for (TestVertex& vertex : vertices) {
                vertex.color1 = vertex.color0;
                vertex.color0 = 0xffff00ff;  // read only through the wrong pointer
            }
            device->SetVertexDeclaration(secondColor);
            DrawStrip(vertices);
            continue;
        }
        device->SetVertexDeclaration(declaration);
        if (draw.layout == Layout::Program) {
            DrawStrip(quad);
            continue;
        }
        std::vector<PaddedVertex> vertices;
        for (const TestVertex& vertex : quad)
            vertices.push_back({vertex, {-1.0f, -1.0f}});
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), sizeof(PaddedVertex)), D3D_OK);
    }
    device->SetVertexDeclaration(declaration);
    compact->Release();
    secondColor->Release();

    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    for (const Draw& draw : draws)
        ExpectRowQuad(pixels, static_cast<int>(draw.x0), draw.color);
}

// A line list longer than the device draws between two flushes: every line is
// drawn once, in its place, the last and partial piece too. Each line covers one
// pixel of its own, 400 to a row, so a line dropped, drawn twice in another's
// place or shifted leaves a pixel of the background.
TEST_F(DeviceDrawTest, LongLineListShowsEveryLine)
{
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    constexpr int LineCount = 70001;
    constexpr int RowLength = 400;
    const D3DCOLOR color = 0xffe0c020;
    const auto rowOf = [](int line) { return 2 + 2 * (line / RowLength); };
    const auto columnOf = [](int line) { return 100 + line % RowLength; };
    std::vector<TestVertex> lines;
    for (int i = 0; i < LineCount; ++i) {
        const auto x = static_cast<float>(columnOf(i));
        const auto y = static_cast<float>(rowOf(i));
        lines.push_back({{x, y, 0.5f, 1}, color, {}, 0, {}});
        lines.push_back({{x + 1, y, 0.5f, 1}, color, {}, 0, {}});
    }
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, LineCount, lines.data(), sizeof(TestVertex)), D3D_OK);
    const std::vector<DWORD> pixels = ReadBackBuffer();
    ASSERT_EQ(pixels.size(), 640u * 480u);
    int missing = 0;
    int firstMissing = -1;
    for (int i = 0; i < LineCount; ++i) {
        if (Pixel(pixels, columnOf(i), rowOf(i)) != color && missing++ == 0)
            firstMissing = i;
    }
    EXPECT_EQ(missing, 0) << "lines not drawn, the first " << firstMissing;
    EXPECT_EQ(Pixel(pixels, columnOf(LineCount - 1) + 1, rowOf(LineCount - 1)), Background) << "past the last line";
    EXPECT_EQ(Pixel(pixels, 300, rowOf(0) + 1), Background) << "between the rows";
}

// The corners of a square, two of its edges indexed: those are drawn and the
// others not. Direct3D 9 reads only [MinVertexIndex, MinVertexIndex + NumVertices):
// the memory below the first used vertex is an unreadable page, so a device that
// read from vertex 0 with a MinVertexIndex of 100 would crash the test.
class DeviceIndexedDrawTest : public DeviceFixture, public ::testing::WithParamInterface<UINT> {};

TEST_P(DeviceIndexedDrawTest, LineListDrawsTheIndexedEdgesReadingOnlyFromMinVertexIndexOn)
{
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const UINT minVertexIndex = GetParam();
    ASSERT_LE(minVertexIndex * sizeof(TestVertex), page);
    void* mapping = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* readable = static_cast<unsigned char*>(mapping) + page;
    ASSERT_EQ(mprotect(mapping, page, PROT_NONE), 0);
    const D3DCOLOR color = 0xff30c060;
    const TestVertex corners[] = {
        {{50, 50, 0.5f, 1}, color, {}, 0, {}},   {{150, 50, 0.5f, 1}, color, {}, 0, {}},
        {{150, 150, 0.5f, 1}, color, {}, 0, {}}, {{50, 150, 0.5f, 1}, color, {}, 0, {}},
    };
    std::memcpy(readable, corners, sizeof corners);
    const void* vertices = readable - minVertexIndex * sizeof(TestVertex);  // vertex 0
    const auto index = [minVertexIndex](UINT corner) { return static_cast<WORD>(minVertexIndex + corner); };
    const WORD edges[] = {index(0), index(1), index(1), index(2)};
    const HRESULT drawn = device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, minVertexIndex, 4, 2, edges, D3DFMT_INDEX16,
                                                         vertices, sizeof(TestVertex));
    munmap(mapping, 2 * page);
    ASSERT_EQ(drawn, D3D_OK);
    const std::vector<DWORD> pixels = ReadBackBuffer();
    EXPECT_EQ(Pixel(pixels, 100, 50), color);        // edge 0-1
    EXPECT_EQ(Pixel(pixels, 150, 100), color);       // edge 1-2
    EXPECT_EQ(Pixel(pixels, 50, 100), Background);   // edge 3-0 not indexed
    EXPECT_EQ(Pixel(pixels, 100, 150), Background);  // edge 2-3 not indexed
}

INSTANTIATE_TEST_SUITE_P(MinVertexIndex, DeviceIndexedDrawTest, ::testing::Values(0u, 100u));
