// The Direct3D interface and the device's objects: capabilities and identity,
// device creation, reference counts, render targets, shader logs and the calls
// the device refuses.
#include "DeviceFixture.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>

namespace {

using DeviceObjectsTest = DeviceFixture;

}  // namespace

TEST_F(DeviceObjectsTest, CapabilitiesReportShaderModel3AndNoAntialiasedLines)
{
    D3DCAPS9 caps{};
    ASSERT_EQ(direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));  // the renderer's bring-up asks for 2.0 or more
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_EQ(caps.LineCaps & D3DLINECAPS_ANTIALIAS, 0u);
    EXPECT_NE(caps.PresentationIntervals & D3DPRESENT_INTERVAL_ONE, 0u);
    // Only the default adapter is offered; index 1 is refused.
    EXPECT_EQ(direct3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
}

TEST_F(DeviceObjectsTest, AdapterDescriptionIsTheGLRenderer)
{
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier), D3D_OK);
    CreateDevice();
    // glGetString needs a current GL context, which exists only after CreateDevice, so the
    // identifier read earlier is compared here.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(identifier.Description, renderer);
    // Keeps the test from passing on two empty strings.
    EXPECT_GT(std::strlen(identifier.Description), 0u);
}

TEST_F(DeviceObjectsTest, WrongSdkVersionGivesNoInterface)
{
    EXPECT_EQ(LoadDirect3DCreate9()(31), nullptr);
}

// The back buffer keeps the size of the present parameters whatever the
// window's, and a refused back-buffer count is corrected in the record so that
// the renderer's second, identical call succeeds.
TEST_F(DeviceObjectsTest, BackBufferSizeComesFromTheParametersAndCountIsCorrected)
{
    OpenWindow(320, 200, false);
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters();
    // Five buffers are refused, and the refusal writes the accepted count, 3, back into the
    // record.
    parameters.BackBufferCount = 5;
    EXPECT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(parameters.BackBufferCount, 3u);
    // The corrected record is passed again unchanged, as the renderer does.
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(backBuffer->GetDesc(&desc), D3D_OK);
    // These come from the parameters, not from the 320 × 200 window.
    EXPECT_EQ(desc.Width, 640u);
    EXPECT_EQ(desc.Height, 480u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    // The frame's binding: set the back buffer as target, give back GetBackBuffer's reference.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    // The device keeps the back buffer as its target, so the pointer stays valid for the
    // comparison below.
    backBuffer->Release();
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    EXPECT_EQ(target, backBuffer);
    // GetRenderTarget added a reference; giving it back lets TearDown see the device reach zero.
    target->Release();
}

TEST_F(DeviceObjectsTest, CreationRefusesWhatTheDeviceCannotDo)
{
    OpenWindow(640, 480, false);
    struct Case {
        const char* what;
        void (*change)(D3DPRESENT_PARAMETERS&);
    };
    const Case cases[] = {
        {"full screen",        [](D3DPRESENT_PARAMETERS& p) { p.Windowed = FALSE; }},
        {"multisampling",      [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(4); }},
        {"another format",     [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = static_cast<D3DFORMAT>(23); }},
        {"another depth",      [](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = static_cast<D3DFORMAT>(75); }},
        {"unknown interval",   [](D3DPRESENT_PARAMETERS& p) { p.PresentationInterval = 4; }},
    };
    for (const Case& c : cases) {
        // Fresh parameters for each case, so each refusal comes from one changed field alone.
        D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters();
        c.change(parameters);
        EXPECT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
                  D3DERR_INVALIDCALL)
            << c.what;
        // The device stays null, so TearDown has nothing to release.
        EXPECT_EQ(device, nullptr) << c.what;
    }
    D3DPRESENT_PARAMETERS parameters = ProgramPresentParameters();
    // A null window handle is refused even with the program's parameters.
    EXPECT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3DERR_INVALIDCALL);
}

// Each object's count reaches zero on its last Release; a cube's faces count on
// the cube; what the device has bound lives on until unbound; the device itself
// lives while any of its objects is held.
TEST_F(DeviceObjectsTest, ReferenceCountsReachZero)
{
    CreateDevice();
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    IDirect3DSurface9* faces[6] = {};
    // Each face adds a reference to the cube, taking it from 1 to 7.
    for (DWORD face = 0; face < 6; ++face)
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &faces[face]), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(faces[5]->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(faces[face]->Release(), 6u - face);
    EXPECT_EQ(cube->Release(), 0u);

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    // Bound on pixel stage 3 and on a vertex-texture stage, and both must be cleared before the
    // texture goes.
    ASSERT_EQ(device->SetTexture(3, texture), D3D_OK);
    ASSERT_EQ(device->SetTexture(D3DVERTEXTEXTURESAMPLER2, texture), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u);  // still bound: alive until unbound
    ASSERT_EQ(device->SetTexture(3, nullptr), D3D_OK);
    ASSERT_EQ(device->SetTexture(D3DVERTEXTEXTURESAMPLER2, nullptr), D3D_OK);

    IDirect3DVertexDeclaration9* another = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(TestVertexElements, &another), D3D_OK);
    // A declaration that was never set has nothing holding it.
    EXPECT_EQ(another->Release(), 0u);

    // A held object keeps the device: its Release does not reach zero until then.
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Levels 0 asks for the full chain: 4 × 4, 2 × 2 and 1 × 1, three levels.
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    // Dropping the fixture's declaration leaves the texture as the device's only outside holder.
    declaration->Release();
    declaration = nullptr;
    // The result is 1 rather than 0 because the texture keeps the device.
    EXPECT_EQ(device->Release(), 1u);
    EXPECT_EQ(texture->Release(), 0u);  // the device goes with it
    // Nulled so TearDown does not release the device a second time.
    device = nullptr;
}

TEST_F(DeviceObjectsTest, CubeFaceIsARenderTargetThatReadsBack)
{
    CreateDevice();
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    IDirect3DSurface9* face = nullptr;
    ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &face), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, face), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80a0b0c0, 1.0f, 0), D3D_OK);
    // A 12 × 12 block in the face's bottom-right corner.
    RECT corner = {500, 500, 512, 512};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(face->LockRect(&locked, &corner, D3DLOCK_READONLY), D3D_OK);
    // The pitch is the rectangle's width, 12 pixels of 4 bytes, not 512 × 4, so the block comes
    // back packed.
    EXPECT_EQ(locked.Pitch, 12 * 4);
    // Offset 11 · 12 + 11 = 143 is the block's last pixel, face pixel (511, 511).
    EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[11 * 12 + 11], 0x80a0b0c0u);
    EXPECT_EQ(face->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);  // already locked
    face->UnlockRect();
    EXPECT_EQ(face->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);  // read-back only

    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    // The back buffer is bound again before the face goes, since a bound face would stay held and
    // the cube's count could not reach zero.
    device->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    face->Release();
    EXPECT_EQ(cube->Release(), 0u);
}

// The compiler's log names the body's own lines, or the lines its #line says.
TEST_F(DeviceObjectsTest, ShaderCompileErrorsNameTheirLine)
{
    CreateDevice();
    struct Case {
        const char* body;
        const char* line;  // as Mesa writes it: "<string>:<line>("
    };
    const Case cases[] = {
        {"void main()\n{\n    gl_Position = undefinedName;\n}\n", ":3("},
        {"#line 40\nvoid main()\n{\n    gl_Position = undefinedName;\n}\n", ":42("},
    };
    for (const Case& c : cases) {
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(c.body), &shader), D3DERR_INVALIDCALL);
        // A failed compile leaves the out pointer null.
        EXPECT_EQ(shader, nullptr);
        const std::string log = device->GetLastShaderLog();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_NE(log.find("undefinedName"), std::string::npos) << log;
    }
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>("void main() { out_COLOR0 = d3d_psc[0]; }"),
                                        &shader),
              D3D_OK);
    // The successful compile replaces the earlier error, so the log reflects only the last
    // creation.
    EXPECT_STREQ(device->GetLastShaderLog(), "");
    EXPECT_EQ(shader->Release(), 0u);
}

// Calls whose data would make GL read outside what was handed over, or that the
// device does not offer, fail without drawing.
TEST_F(DeviceObjectsTest, DrawsRefuseBadArguments)
{
    CreateDevice();
    const TestVertex vertices[4] = {};
    const WORD outOfRange[] = {0, 4};
    const WORD inRange[] = {0, 3};
    // Checked before UseColorShaders, while no shader pair is bound.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, sizeof(TestVertex)), D3DERR_INVALIDCALL)
        << "no shaders set";
    UseColorShaders(PixelToClip);
    // 36 is less than the 40 bytes the declaration reads per vertex.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, 36), D3DERR_INVALIDCALL) << "stride too small";
    EXPECT_EQ(device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(1), 1, vertices, 40), D3DERR_INVALIDCALL)
        << "points";
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, nullptr, 40), D3DERR_INVALIDCALL) << "no data";
    // NumVertices 4 allows indices 0..3, so index 4 would read past the array.
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 4, 1, outOfRange, D3DFMT_INDEX16, vertices, 40),
              D3DERR_INVALIDCALL)
        << "index past the vertices";
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 4, 1, inRange, static_cast<D3DFORMAT>(102), vertices,
                                             40),
              D3DERR_INVALIDCALL)
        << "32-bit indices";
    // The same call with 16-bit indices in range succeeds, so each refusal above comes from its
    // one changed argument.
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 4, 1, inRange, D3DFMT_INDEX16, vertices, 40), D3D_OK);
    // The colour vertex shader passes a vec4; a pixel shader wanting a vec2 does not link.
    IDirect3DPixelShader9* mismatched = nullptr;
    // Creation succeeds because the mismatch shows only when the pair is linked at draw time.
    ASSERT_EQ(device->CreatePixelShader(
                  reinterpret_cast<const DWORD*>("in vec2 vColor; void main() { out_COLOR0 = vec4(vColor, 0, 1); }"),
                  &mismatched),
              D3D_OK);
    device->SetPixelShader(mismatched);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, 40), D3DERR_INVALIDCALL) << "shaders do not link";
    // The fixture's shader is bound back first, so mismatched's Release can reach zero.
    device->SetPixelShader(pixelShader);
    EXPECT_EQ(mismatched->Release(), 0u);
    // The matching pair draws again, so the failed link left nothing behind.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, vertices, 40), D3D_OK);
    // Seven registers from 250 end at 250 + 7 − 1 = 256, one past c255.
    EXPECT_EQ(device->SetVertexShaderConstantF(250, PixelToClip, 7), D3DERR_INVALIDCALL) << "past c255";
    // Registers 220..223 are taken as pixel constants.
    EXPECT_EQ(device->SetPixelShaderConstantF(220, PixelToClip, 4), D3D_OK);
    // Sampler 16 is past the stages the device takes.
    EXPECT_EQ(device->SetTexture(16, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    // A scene cannot be opened twice, nor closed when none is open.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
}

// The rectangles LockRect takes, on a texture level (64 × 32) and on the back
// buffer (640 × 480): non-empty and inside (ending on a far edge, not past it),
// else D3DERR_INVALIDCALL.
TEST_F(DeviceObjectsTest, LockRectTakesOnlyNonEmptyRectanglesInside)
{
    CreateDevice();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DLOCKED_RECT whole{};
    // The whole level's pointer is the base each rectangle's pointer is checked against.
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    struct Case {
        RECT rect;
        bool onTexture;     // taken on the texture level
        bool onBackBuffer;  // taken on the back buffer
    };
    // Right and bottom are exclusive, so right equal to left is empty and right below left is
    // inverted. 64 and 32 end on the level's far edges, while 65 or 33 is past them yet inside the
    // back buffer.
    const Case cases[] = {
        {{0, 0, 1, 1},         true,  true },
        {{10, 5, 20, 6},       true,  true },
        {{-1, 0, 1, 1},        false, false},
        {{0, -1, 1, 1},        false, false},
        {{5, 0, 5, 1},         false, false},
        {{0, 5, 1, 5},         false, false},
        {{6, 0, 5, 1},         false, false},
        {{0, 6, 1, 5},         false, false},
        {{60, 28, 64, 32},     true,  true },
        {{60, 28, 65, 32},     false, true },
        {{60, 28, 64, 33},     false, true },
        {{630, 470, 640, 480}, false, true },
        {{630, 470, 641, 480}, false, false},
        {{630, 470, 640, 481}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                        << c.rect.bottom);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, &c.rect, 0), c.onTexture ? D3D_OK : D3DERR_INVALIDCALL);
        if (c.onTexture) {
            // Rows are 64 × 4 bytes, so rect (10, 5) starts (5 · 64 + 10) · 4 = 1320 bytes in.
            EXPECT_EQ(locked.pBits,
                      static_cast<unsigned char*>(whole.pBits) + (c.rect.top * 64 + c.rect.left) * 4);
            texture->UnlockRect(0);
        }
        ASSERT_EQ(backBuffer->LockRect(&locked, &c.rect, D3DLOCK_READONLY),
                  c.onBackBuffer ? D3D_OK : D3DERR_INVALIDCALL);
        // Unlocked only after a lock that succeeded.
        if (c.onBackBuffer)
            backBuffer->UnlockRect();
    }
    backBuffer->Release();
    texture->Release();
}
