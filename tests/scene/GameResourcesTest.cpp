// The scene's resources against the recording device: what Init creates, the
// failures it reports and what it then keeps, and Release giving back each
// reference once.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "ShiftJis.h"

namespace {

// One message box as RecordBox saw it: whether an owner window was passed, the text bytes as
// given, and whether any caption was passed.
struct Box {
    bool owned;
    std::string text;
    bool captioned;
};

// Every box shown since the last clear; SetUp and each failure case clear it, so a count covers
// only the code run since then.
std::vector<Box> boxes;

// Installed as the message box hook in SetUp. It answers IDOK so the code under test carries on as
// if the box had been closed, and it copies the text so it can be read after the call returns.
int RecordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT)
{
    boxes.push_back({owner != nullptr, text, caption != nullptr});
    return IDOK;
}

// The SceneVertex layout, 40 bytes in stream 0, then the end marker.
struct ElementCase {
    WORD stream;
    WORD offset;
    BYTE type;
    BYTE usage;
    BYTE usageIndex;
};
// Offsets follow from the sizes: FLOAT4 takes 16 bytes, a D3DCOLOR 4 and a FLOAT2 8, so 0, 16, 20,
// 28, 32 and 40 bytes in all; the last row has the end marker's shape, stream 0xFF with an unused
// type.
const ElementCase SceneVertexLayout[] = {
    {0,    0,  D3DDECLTYPE_FLOAT4,   D3DDECLUSAGE_POSITION, 0},  // position
    {0,    16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR,    0},  // color0
    {0,    20, D3DDECLTYPE_FLOAT2,   D3DDECLUSAGE_TEXCOORD, 0},  // texCoord0
    {0,    28, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR,    1},  // color1
    {0,    32, D3DDECLTYPE_FLOAT2,   D3DDECLUSAGE_TEXCOORD, 1},  // texCoord1
    {0xFF, 0,  D3DDECLTYPE_UNUSED,   0,                     0},  // end
};

void ExpectSceneVertexDeclaration(const std::vector<D3DVERTEXELEMENT9>& elements)
{
    // ASSERT_EQ leaves this helper on a size mismatch, so the loop never indexes past either
    // array; the trace below names the failing element.
    ASSERT_EQ(elements.size(), std::size(SceneVertexLayout));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const D3DVERTEXELEMENT9& e = elements[i];
        const ElementCase& expected = SceneVertexLayout[i];
        EXPECT_EQ(e.Stream, expected.stream);
        EXPECT_EQ(e.Offset, expected.offset);
        EXPECT_EQ(e.Type, expected.type);
        EXPECT_EQ(e.Method, D3DDECLMETHOD_DEFAULT);
        EXPECT_EQ(e.Usage, expected.usage);
        EXPECT_EQ(e.UsageIndex, expected.usageIndex);
    }
}

class GameResourcesTest : public SceneFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the hook is swapped only after that, and the previous
        // hook is kept so TearDown can put it back before the base is torn down.
        SceneFixture::SetUp();
        boxes.clear();
        previousHook = SetMessageBoxHook(RecordBox);
    }
    void TearDown() override
    {
        SetMessageBoxHook(previousHook);
        SceneFixture::TearDown();
    }

    // No reference is still held, and none was given back twice.
    void ExpectNothingHeld()
    {
        // Zero counts mean each reference handed out was given back; the overReleased flags catch
        // a Release past zero, and the null pointers show the grid and the tracers were released
        // too.
        EXPECT_EQ(device.declaration.references, 0);
        EXPECT_EQ(device.cubeTexture.references, 0);
        for (const RecordingSurface& face : device.cubeTexture.faces)
            EXPECT_EQ(face.references, 0);
        for (const RecordingTexture* texture : device.textures)
            EXPECT_EQ(texture->references, 0);
        EXPECT_FALSE(device.declaration.overReleased || device.cubeTexture.overReleased);
        EXPECT_EQ(fluidFlow.currentCells, nullptr);
        EXPECT_EQ(particleAdvection.positions, nullptr);
    }

    MessageBoxHook previousHook = nullptr;
};

TEST_F(GameResourcesTest, InitCreatesEverythingAndReleaseGivesItBackOnce)
{
    // ASSERT stops here on failure, because everything after reads objects that only a successful
    // Init creates.
    ASSERT_TRUE(game.Init());
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(fluidFlow.velocityField, nullptr);
    // The tracers read the grid's own velocity field through the same pointer.
    EXPECT_EQ(particleAdvection.velocityField, fluidFlow.velocityField);

    ExpectSceneVertexDeclaration(device.declaration.elements);

    // The last call recorded is the cube texture: edge 512, one level, usage 1
    // (D3DUSAGE_RENDERTARGET), format 21 (D3DFMT_A8R8G8B8) and pool 0 (D3DPOOL_DEFAULT).
    EXPECT_EQ(device.calls.back(), "CreateCubeTexture 512 1 1 21 0");
    // Each of the six faces is asked for once, in enumeration order.
    EXPECT_EQ(device.cubeTexture.facesAsked,
              (std::vector<D3DCUBEMAP_FACES>{D3DCUBEMAP_FACE_POSITIVE_X, D3DCUBEMAP_FACE_NEGATIVE_X,
                                             D3DCUBEMAP_FACE_POSITIVE_Y, D3DCUBEMAP_FACE_NEGATIVE_Y,
                                             D3DCUBEMAP_FACE_POSITIVE_Z, D3DCUBEMAP_FACE_NEGATIVE_Z}));
    // Each cached face pointer is the recording face of the same index.
    for (int face = 0; face < Game::CubeFaceCount; ++face)
        EXPECT_EQ(game.cubeFaces[face], &device.cubeTexture.faces[face]);

    // The embedded overlay image, deciphered and loaded at its own size.
    ASSERT_EQ(device.textures.size(), 1u);
    EXPECT_EQ(device.textures[0]->width, 448u);
    EXPECT_EQ(device.textures[0]->height, 128u);
    EXPECT_EQ(game.overlayTexture, device.textures[0]);

    // The overlay pointer is also cleared, and a second Release must neither drop a count below
    // zero nor set an overReleased flag.
    game.Release();
    ExpectNothingHeld();
    EXPECT_EQ(game.overlayTexture, nullptr);
    game.Release();  // a second release finds nothing
    ExpectNothingHeld();
}

TEST_F(GameResourcesTest, ReleaseWithoutInitChangesNothing)
{
    // Release on objects never created must leave every count at zero and every pointer null.
    game.Release();
    ExpectNothingHeld();
    EXPECT_EQ(game.vertexDeclaration, nullptr);
}

// One row per failing device call: which fake to fail, the text expected after conversion to
// UTF-8, and whether the vertex declaration still exists when Init returns false.
struct InitFailure {
    const char* name;
    bool failDeclaration;
    bool failCubeTexture;
    const char* message;  // UTF-8
    bool declarationHeld;
};

// The declaration fails first, so nothing is held; the cube texture fails after the declaration
// was made, so it is still held.
const InitFailure InitFailures[] = {
    {"declaration", true,  false, "頂点宣言の作成に失敗しました.",       false},
    {"cube",        false, true,  "テクスチャを作成できませんでした.", true},
};

TEST_F(GameResourcesTest, FailuresShowOneUnownedUncaptionedBoxAndKeepWhatExists)
{
    for (const InitFailure& failure : InitFailures) {
        SCOPED_TRACE(failure.name);
        boxes.clear();
        // Both flags are set on every pass, so the cube case also switches off the declaration
        // failure of the case before it.
        device.failDeclaration = failure.failDeclaration;
        device.failCubeTexture = failure.failCubeTexture;

        EXPECT_FALSE(game.Init());
        // Exactly one box per failure: no second box and no silent failure.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].owned);
        EXPECT_FALSE(boxes[0].captioned);
        // The box text is passed as Shift JIS bytes, so it is converted before it is compared with
        // the UTF-8 table text.
        EXPECT_EQ(ShiftJisToUtf8(boxes[0].text.c_str()), failure.message);
        // The grid and the tracers stay until Release; so does a declaration made before the failure.
        EXPECT_NE(fluidFlow.currentCells, nullptr);
        EXPECT_NE(particleAdvection.positions, nullptr);
        EXPECT_EQ(game.vertexDeclaration != nullptr, failure.declarationHeld);
        // No cube target and no overlay texture: Init stops at the failure and loads nothing after
        // it.
        EXPECT_EQ(game.cubeTarget, nullptr);
        EXPECT_TRUE(device.textures.empty());

        // Release after each case, so the next case's Init starts with nothing held.
        game.Release();
        ExpectNothingHeld();
    }
}

}  // namespace
