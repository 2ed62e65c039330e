// One frame of the scene against the recording device: the draws with the pass
// and the states in force at each, and the order of the frame's steps.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "SceneGeometry.h"

namespace {

struct ExpectedDraw {
    const char* what;
    int pass;
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    bool indexed;
    DWORD zEnable;
    DWORD zWriteEnable;
    DWORD destinationBlend;
    DWORD antialiasedLines;
};

constexpr DWORD InvSrc = D3DBLEND_INVSRCALPHA;
constexpr DWORD One = D3DBLEND_ONE;

// The states in force at each draw, for the flags all off and all on.
const std::vector<ExpectedDraw> DrawsWithNothingOn = {
    {"floor grid",   0, D3DPT_LINELIST,      66,    false, TRUE,  FALSE, InvSrc, TRUE},
    {"axis lines",   0, D3DPT_LINELIST,      2,     false, TRUE,  FALSE, InvSrc, TRUE},
    {"streaks",      0, D3DPT_LINELIST,      65536, false, TRUE,  FALSE, InvSrc, TRUE},
    {"tank edges",   0, D3DPT_LINELIST,      12,    true,  TRUE,  FALSE, InvSrc, TRUE},
    {"bottom panel", 0, D3DPT_TRIANGLESTRIP, 2,     false, TRUE,  FALSE, One,    TRUE},
    {"overlay",      3, D3DPT_TRIANGLESTRIP, 2,     false, FALSE, FALSE, InvSrc, FALSE},
};
const std::vector<ExpectedDraw> DrawsWithEverythingOn = {
    {"sphere marker",         8, D3DPT_TRIANGLESTRIP, 2,     false, TRUE,  TRUE,  InvSrc, FALSE},
    {"floor grid",            0, D3DPT_LINELIST,      66,    false, TRUE,  FALSE, InvSrc, TRUE},
    {"axis lines",            0, D3DPT_LINELIST,      2,     false, TRUE,  FALSE, InvSrc, TRUE},
    {"streaks",               0, D3DPT_LINELIST,      65536, false, TRUE,  FALSE, InvSrc, TRUE},
    {"tank edges",            0, D3DPT_LINELIST,      12,    true,  TRUE,  FALSE, InvSrc, TRUE},
    {"horizontal wall edges", 0, D3DPT_LINELIST,      4,     true,  TRUE,  FALSE, InvSrc, TRUE},
    {"vertical wall edges",   0, D3DPT_LINELIST,      4,     true,  TRUE,  FALSE, InvSrc, TRUE},
    {"horizontal wall panel", 0, D3DPT_TRIANGLESTRIP, 2,     false, TRUE,  FALSE, One,    TRUE},
    {"vertical wall panel",   0, D3DPT_TRIANGLESTRIP, 2,     false, TRUE,  FALSE, One,    TRUE},
    {"bottom panel",          0, D3DPT_TRIANGLESTRIP, 2,     false, TRUE,  FALSE, One,    TRUE},
    {"overlay",               3, D3DPT_TRIANGLESTRIP, 2,     false, FALSE, FALSE, InvSrc, FALSE},
};

class GameFrameTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(game.Init());
        device.calls.clear();
    }

    void ExpectDraws(const std::vector<ExpectedDraw>& expected)
    {
        ASSERT_EQ(device.draws.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const ExpectedDraw& e = expected[i];
            const RecordedDraw& d = device.draws[i];
            SCOPED_TRACE(e.what);
            EXPECT_EQ(d.pass, e.pass);
            EXPECT_EQ(d.type, e.type);
            EXPECT_EQ(d.primitiveCount, e.primitiveCount);
            EXPECT_EQ(d.indexed, e.indexed);
            EXPECT_EQ(d.zEnable, e.zEnable);
            EXPECT_EQ(d.zWriteEnable, e.zWriteEnable);
            EXPECT_EQ(d.destinationBlend, e.destinationBlend);
            EXPECT_EQ(d.antialiasedLines, e.antialiasedLines);
            // Every draw blends by the source alpha and adds.
            EXPECT_EQ(d.alphaBlendEnable, DWORD{TRUE});
            EXPECT_EQ(d.sourceBlend, DWORD{D3DBLEND_SRCALPHA});
            EXPECT_EQ(d.blendOp, DWORD{D3DBLENDOP_ADD});
        }
    }

    std::size_t Position(const std::string& call) const
    {
        const auto at = std::find(device.calls.begin(), device.calls.end(), call);
        EXPECT_NE(at, device.calls.end()) << call;
        return static_cast<std::size_t>(at - device.calls.begin());
    }
};

TEST_F(GameFrameTest, WithNothingOnDrawsGridAxesStreaksTankBottomAndOverlay)
{
    EXPECT_TRUE(game.Frame());
    ExpectDraws(DrawsWithNothingOn);
    // The bottom panel fills the tank's bottom, as wide as its top.
    const RecordedDraw& bottom = device.draws[4];
    ASSERT_EQ(bottom.firstVertices.size(), 4u);
    EXPECT_EQ(bottom.firstVertices[1].position[0], 5.5f);
    EXPECT_EQ(bottom.firstVertices[3].position[0], 5.5f);
}

TEST_F(GameFrameTest, WithEverythingOnDrawsMarkerFirstAndEveryOutlineAndPanel)
{
    horizontalWallEnabled = verticalWallEnabled = sphereEnabled = true;
    EXPECT_TRUE(game.Frame());
    ExpectDraws(DrawsWithEverythingOn);
    const RecordedDraw& marker = device.draws[0];
    ASSERT_EQ(marker.firstVertices.size(), 4u);
    EXPECT_EQ(marker.firstVertices[0].position[0], 3.0f);
    EXPECT_EQ(marker.firstVertices[0].position[1], 5.0f);
    EXPECT_EQ(marker.firstVertices[0].position[2], -2.0f);
    EXPECT_EQ(marker.firstVertices[0].position[3], 2.2f);
    // The marker writes depth only while it is drawn.
    EXPECT_EQ(device.renderStates[D3DRS_ZWRITEENABLE], DWORD{FALSE});
}

TEST_F(GameFrameTest, StepsComeInTheFramesOrder)
{
    game.Frame();
    const std::vector<std::string>& calls = device.calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "BeginScene");
    EXPECT_EQ(calls[1], "SetRenderState 22 1");  // culling off, before anything else
    EXPECT_EQ(calls.back(), "EndScene");
    EXPECT_EQ(calls[calls.size() - 2], "End");

    const std::size_t technique = Position("SetTechnique TStandard");
    const std::size_t begin = Position("Begin 1");
    const std::size_t matrices = Position("SetMatrix matWorldViewProj");
    const std::size_t unbind = Position("SetTexture 0 null");
    const std::size_t backBuffer = Position("GetBackBuffer 0 0 0");
    const std::size_t target = Position("SetRenderTarget 0 backbuffer");
    const std::size_t clear = Position("Clear 0 null 3 ff404040 1 0");
    const std::size_t declaration = Position("SetVertexDeclaration scene");
    const std::size_t firstDraw = Position("Draw");
    EXPECT_LT(technique, begin);
    EXPECT_LT(begin, matrices);
    EXPECT_LT(matrices, unbind);
    EXPECT_LT(unbind, backBuffer);
    EXPECT_LT(backBuffer, target);
    EXPECT_LT(target, clear);
    EXPECT_LT(clear, declaration);
    EXPECT_LT(declaration, firstDraw);

    // The camera's parameters, in their order, one after the other.
    const std::vector<std::string> parameters(calls.begin() + static_cast<std::ptrdiff_t>(matrices),
                                              calls.begin() + static_cast<std::ptrdiff_t>(matrices) + 6);
    EXPECT_EQ(parameters, (std::vector<std::string>{"SetMatrix matWorldViewProj", "SetMatrix matWorldView",
                                                    "SetMatrix matWorld", "SetMatrix matViewProj",
                                                    "SetMatrix matInvWorldView", "SetVector eyePosition"}));

    // The overlay's texture is set before its pass begins; every reference the
    // frame took to a surface is given back.
    EXPECT_LT(Position("SetTexture baseTexture outside pass"), Position("BeginPass 3"));
    EXPECT_EQ(effect.baseTexture, game.overlayTexture);
    EXPECT_EQ(device.backBuffer.references, 0);
    EXPECT_FALSE(device.backBuffer.overReleased);
    // The eye at (0, 0, 16) seen from the barely turned scene.
    EXPECT_NEAR(effect.eyePosition.z, 16.0f * std::cos(orbitCamera.cameraPitch), 1e-3f);
}

TEST_F(GameFrameTest, UnbindTexturesClearsPixelThenVertexSamplersInOrder)
{
    UnbindTextures();
    std::vector<std::string> expected;
    for (int stage = 0; stage < 16; ++stage)
        expected.push_back("SetTexture " + std::to_string(stage) + " null");
    for (int sampler = 257; sampler <= 260; ++sampler)
        expected.push_back("SetTexture " + std::to_string(sampler) + " null");
    EXPECT_EQ(device.calls, expected);
}

TEST_F(GameFrameTest, EveryPassBegunIsEndedBeforeTheNext)
{
    horizontalWallEnabled = verticalWallEnabled = sphereEnabled = true;
    game.Frame();
    int open = 0;
    for (const std::string& call : device.calls) {
        if (call.starts_with("BeginPass")) {
            EXPECT_EQ(open, 0) << "nested pass";
            ++open;
        } else if (call == "EndPass") {
            --open;
        }
    }
    EXPECT_EQ(open, 0);
}

}  // namespace
