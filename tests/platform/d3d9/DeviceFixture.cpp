// What the device tests share.
#include "DeviceFixture.h"

#include <cstring>
#include <string>

// Matches TestVertex field for field. The offsets 0, 16, 20, 28 and 32 follow from a 16-byte
// float4, 4-byte colours and 8-byte float2s, ending at 40 bytes. COLOR and TEXCOORD each appear
// twice, told apart by usage index 0 and 1.
const D3DVERTEXELEMENT9 TestVertexElements[] = {
    {0,  0, D3DDECLTYPE_FLOAT4,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR,    0},
    {0, 20, D3DDECLTYPE_FLOAT2,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 28, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR,    1},
    {0, 32, D3DDECLTYPE_FLOAT2,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};

// Vertices multiply this matrix from the left, so the translation sits in the last row. Traced:
// pixel (0, 0) gives x = 0 · 2/640 − 1 = −1 and y = 0 · (−2/480) + 1 = 1, and (640, 480) gives (1,
// −1); z and w pass through.
const float PixelToClip[16] = {
    2.0f / 640.0f,  0.0f,           0.0f, 0.0f,
    0.0f,          -2.0f / 480.0f,  0.0f, 0.0f,
    0.0f,           0.0f,           1.0f, 0.0f,
   -1.0f,           1.0f,           0.0f, 1.0f,
};

namespace {

// mat4 takes d3d_vsc[0..3] as its columns. Since they hold the rows of the row-vector matrix, mat4
// * position equals position times that matrix. The in_ and d3d_ names are not declared here.
constexpr const char* ColorVertexShader = R"(
out vec4 vColor;
void main()
{
    gl_Position = mat4(d3d_vsc[0], d3d_vsc[1], d3d_vsc[2], d3d_vsc[3]) * in_POSITION0;
    vColor = in_COLOR0;
}
)";

constexpr const char* ColorPixelShader = R"(
in vec4 vColor;
void main() { out_COLOR0 = vColor; }
)";

// Carries no matrix, so texture quads must be given clip-space coordinates in −1..1 rather than
// pixels.
constexpr const char* TextureVertexShader = R"(
out vec2 vTexCoord;
void main()
{
    gl_Position = in_POSITION0;
    vTexCoord = in_TEXCOORD0;
}
)";

constexpr const char* TexturePixelShader = R"(
in vec2 vTexCoord;
void main() { out_COLOR0 = texture(d3d_s0, vTexCoord); }
)";

// The device's shader calls take GLSL text through their DWORD pointer, so the literal is passed
// as is.
const DWORD* Source(const char* text)
{
    return reinterpret_cast<const DWORD*>(text);
}

}  // namespace

void DeviceFixture::SetUp()
{
    // Started once and left running: stopping SDL's video unloads the GL
    // driver, whose own leftovers the leak checker could then not attribute.
    // The screen is the test's own (OwnScreen): without it the test fails.
    static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ASSERT_TRUE(video) << "SDL's video does not start on the test's screen: " << SDL_GetError();
    // A failed ASSERT here ends SetUp, and gtest then skips the test body, so tests use direct3d
    // without checking it.
    Direct3DCreate9Function create = LoadDirect3DCreate9();
    ASSERT_NE(create, nullptr);
    direct3d = create(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
}

void DeviceFixture::TearDown()
{
    // Everything made on the device is released before it, so its own Release can be checked as
    // zero; any reference a test keeps fails one of these checks.
    if (vertexShader != nullptr)
        vertexShader->Release();
    if (pixelShader != nullptr)
        pixelShader->Release();
    if (declaration != nullptr)
        declaration->Release();
    if (device != nullptr) {
        EXPECT_EQ(device->Release(), 0u);
    }
    if (direct3d != nullptr) {
        EXPECT_EQ(direct3d->Release(), 0u);
    }
    if (sdlWindow != nullptr)
        SDL_DestroyWindow(sdlWindow);
}

// The handle handed to Direct3D is the address of windowRecord, so the fixture must outlive any
// device made on it.
void DeviceFixture::OpenWindow(int width, int height, bool shown)
{
    sdlWindow = SDL_CreateWindow("device test", 0, 0, width, height,
                                 SDL_WINDOW_OPENGL | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
    windowRecord.sdlWindow = sdlWindow;
    window = &windowRecord;
}

D3DPRESENT_PARAMETERS DeviceFixture::ProgramPresentParameters()
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 2;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

void DeviceFixture::CreateDevice()
{
    // Tests needing another size or a shown window call OpenWindow first; otherwise a hidden
    // window the size of the back buffer is made.
    if (window == nullptr)
        OpenWindow(640, 480, false);
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters();
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3D_OK);
    // Set once and left bound, so each draw reads the TestVertex layout.
    ASSERT_EQ(device->CreateVertexDeclaration(TestVertexElements, &declaration), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
}

void DeviceFixture::UseColorShaders(const float matrix[16])
{
    // Created on the first call only; later calls rebind the same pair and reload the matrix into
    // c0..c3, four registers of four floats.
    if (vertexShader == nullptr) {
        ASSERT_EQ(device->CreateVertexShader(Source(ColorVertexShader), &vertexShader), D3D_OK)
            << device->GetLastShaderLog();
        ASSERT_EQ(device->CreatePixelShader(Source(ColorPixelShader), &pixelShader), D3D_OK)
            << device->GetLastShaderLog();
    }
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    ASSERT_EQ(device->SetVertexShaderConstantF(0, matrix, 4), D3D_OK);
}

void DeviceFixture::UseTextureShaders()
{
    ASSERT_EQ(device->CreateVertexShader(Source(TextureVertexShader), &vertexShader), D3D_OK)
        << device->GetLastShaderLog();
    ASSERT_EQ(device->CreatePixelShader(Source(TexturePixelShader), &pixelShader), D3D_OK)
        << device->GetLastShaderLog();
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
}

std::vector<DWORD> DeviceFixture::ReadBackBuffer()
{
    std::vector<DWORD> pixels;
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    // An empty vector means the back buffer could not be had or locked; the EXPECT has already
    // recorded why.
    if (surface == nullptr)
        return pixels;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits != nullptr) {
        pixels.resize(640 * 480);
        // Copied row by row because Pitch may exceed 640 × 4 bytes: row 2 starts at pBits + 2 ·
        // Pitch.
        for (int y = 0; y < 480; ++y) {
            const auto* row = static_cast<const unsigned char*>(locked.pBits) + y * locked.Pitch;
            std::memcpy(&pixels[y * 640], row, 640 * sizeof(DWORD));
        }
        surface->UnlockRect();
    }
    surface->Release();
    return pixels;
}

std::vector<TestVertex> DeviceFixture::Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR color)
{
    // Strip order (x0,y0), (x1,y0), (x0,y1), (x1,y1) gives two triangles sharing a diagonal.
    // texCoord0 spans 0..1 over the corners, and the second colour and texCoord are zero.
    return {
        {{x0, y0, z, 1.0f}, color, {0.0f, 0.0f}, 0, {0.0f, 0.0f}},
        {{x1, y0, z, 1.0f}, color, {1.0f, 0.0f}, 0, {0.0f, 0.0f}},
        {{x0, y1, z, 1.0f}, color, {0.0f, 1.0f}, 0, {0.0f, 0.0f}},
        {{x1, y1, z, 1.0f}, color, {1.0f, 1.0f}, 0, {0.0f, 0.0f}},
    };
}

void DeviceFixture::DrawStrip(const std::vector<TestVertex>& vertices)
{
    // A strip of n vertices holds n − 2 triangles, so Quad's four draw two.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(vertices.size() - 2), vertices.data(),
                                      sizeof(TestVertex)),
              D3D_OK);
}
