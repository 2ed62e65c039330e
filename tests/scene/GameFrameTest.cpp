// One frame of the scene against the recording device: the draws with the pass
// and the states in force at each, and the order of the frame's steps.
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "SceneGeometry.h"

namespace {

// One row per draw, compared field by field with the device's RecordedDraw, in order.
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

// Short names that keep the table columns narrow: normal blending, and additive blending with a
// destination factor of one.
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
// The sphere marker comes first and alone writes depth. Wall edges are indexed like the tank
// edges. Every panel adds, with the walls' panels drawn before the bottom panel.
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

// Each test starts from a freshly initialised game, with recording begun after Init so only the
// frame's own calls are recorded.
class GameFrameTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Frame depends on Init succeeding, so a failure stops the test here.
        ASSERT_TRUE(game.Init());
        // Advance rewrites every previous position: a value no particle can have
        // shows when it does.
        particleAdvection.previousPositions[0].x = -1.0f;
        // Started after Init, so the setup's own draws and calls are not in the recording.
        device.StartRecording();
    }

    void ExpectDraws(const std::vector<ExpectedDraw>& expected)
    {
        // A fatal assertion, so the loop below never reads past either list. On a size mismatch it
        // returns from ExpectDraws only.
        ASSERT_EQ(device.draws.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const ExpectedDraw& e = expected[i];
            const RecordedDraw& d = device.draws[i];
            // Names the draw in every failure reported inside this pass of the loop.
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
};

TEST_F(GameFrameTest, WithNothingOnDrawsGridAxesStreaksTankBottomAndOverlay)
{
    EXPECT_TRUE(game.Frame());
    ExpectDraws(DrawsWithNothingOn);
    // The bottom panel fills the tank's bottom, to x = 6.0 on its +x side.
    const RecordedDraw& bottom = device.draws[4];
    // A strip of two triangles needs four vertices. Vertices 1 and 3 lie on the +x edge.
    ASSERT_EQ(bottom.firstVertices.size(), 4u);
    EXPECT_EQ(bottom.firstVertices[1].position[0], 6.0f);
    EXPECT_EQ(bottom.firstVertices[3].position[0], 6.0f);
}

TEST_F(GameFrameTest, WithEverythingOnDrawsMarkerFirstAndEveryOutlineAndPanel)
{
    // The chained assignment turns on all three obstacle flags, giving the eleven draws expected.
    horizontalWallEnabled = verticalWallEnabled = sphereEnabled = true;
    EXPECT_TRUE(game.Frame());
    ExpectDraws(DrawsWithEverythingOn);
    const RecordedDraw& marker = device.draws[0];
    ASSERT_EQ(marker.firstVertices.size(), 4u);
    // The marker's first vertex carries four components, and all four are checked exactly.
    EXPECT_EQ(marker.firstVertices[0].position[0], 3.0f);
    EXPECT_EQ(marker.firstVertices[0].position[1], 5.0f);
    EXPECT_EQ(marker.firstVertices[0].position[2], -2.0f);
    EXPECT_EQ(marker.firstVertices[0].position[3], 2.2f);
}

std::string State(D3DRENDERSTATETYPE state, DWORD value)
{
    // Render states and values are written as plain numbers, the form in which the device records
    // them.
    return "SetRenderState " + std::to_string(state) + " " + std::to_string(value);
}

// The calls of one frame in the design's order, for the given obstacle flags.
std::vector<std::string> FrameCalls(bool horizontalWall, bool verticalWall, bool sphere)
{
    const std::vector<std::string> blend = {State(D3DRS_BLENDOP, D3DBLENDOP_ADD),
                                            State(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                            State(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)};
    // Differs from blend only in its destination factor, ONE, which the panels use.
    const std::vector<std::string> additive = {State(D3DRS_BLENDOP, D3DBLENDOP_ADD),
                                               State(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                                               State(D3DRS_DESTBLEND, D3DBLEND_ONE)};
    // Entries in parentheses mark frame steps that the fixture records between device calls. Their
    // positions pin down the order, for instance camera movement before any matrix is set.
    std::vector<std::string> calls = {
        "BeginScene",
        State(D3DRS_CULLMODE, D3DCULL_NONE),
        "(camera moved)",
        "SetTechnique TStandard",
        "Begin 1",
        State(D3DRS_ZENABLE, TRUE),
        State(D3DRS_ZWRITEENABLE, FALSE),
        State(D3DRS_ALPHABLENDENABLE, TRUE),
    };
    const auto append = [&calls](const std::vector<std::string>& more) {
        calls.insert(calls.end(), more.begin(), more.end());
    };
    append(blend);
    append({"SetMatrix matWorldViewProj", "SetMatrix matWorldView", "SetMatrix matWorld", "SetMatrix matViewProj",
            "SetMatrix matInvWorldView", "SetVector eyePosition"});
    for (int stage = 0; stage < 16; ++stage)
        calls.push_back("SetTexture " + std::to_string(stage) + " null");
    // Samplers 257 to 260 are Direct3D 9's vertex texture samplers, which are cleared after the 16
    // pixel stages.
    for (int sampler = 257; sampler <= 260; ++sampler)
        calls.push_back("SetTexture " + std::to_string(sampler) + " null");
    // Clear flag 3 clears both the target and the depth buffer, filling them with 0xff404040,
    // depth 1 and stencil 0.
    append({"GetBackBuffer 0 0 0", "SetRenderTarget 0 backbuffer", "Clear 0 null 3 ff404040 1 0",
            "SetVertexDeclaration scene"});
    // Depth writing is turned on only for the marker's pass and turned off straight after it,
    // which is why the grid rows show it off.
    if (sphere)
        append({State(D3DRS_ZENABLE, TRUE), State(D3DRS_ZWRITEENABLE, TRUE), "BeginPass 8", "Draw", "EndPass",
                State(D3DRS_ZWRITEENABLE, FALSE)});
    // First scene pass: floor grid and axis lines, then the step.
    append({"BeginPass 0", State(D3DRS_ANTIALIASEDLINEENABLE, TRUE), "Draw", "Draw",
            State(D3DRS_ANTIALIASEDLINEENABLE, FALSE), "EndPass",
            "(grid stepped)", "(tracers advanced)", "SetVertexDeclaration scene"});
    // Second scene pass: streaks, outlines, panels.
    append({"BeginPass 0", State(D3DRS_ANTIALIASEDLINEENABLE, TRUE), "Draw", "DrawIndexed"});
    // Wall outlines follow the tank edges in the same pass, each drawn indexed.
    if (horizontalWall)
        calls.push_back("DrawIndexed");
    if (verticalWall)
        calls.push_back("DrawIndexed");
    // Additive blending is set once, before all the panels; each enabled wall panel is drawn
    // before the bottom panel.
    append(additive);
    if (horizontalWall)
        calls.push_back("Draw");
    if (verticalWall)
        calls.push_back("Draw");
    calls.push_back("Draw");
    // Normal blending is restored before the pass ends.
    append(blend);
    append({State(D3DRS_ANTIALIASEDLINEENABLE, FALSE), "EndPass"});
    // The overlay.
    append({State(D3DRS_ZENABLE, FALSE), State(D3DRS_ZWRITEENABLE, FALSE), State(D3DRS_ALPHABLENDENABLE, TRUE)});
    append(blend);
    // The overlay's texture is set before BeginPass 3, outside any pass.
    append({"SetTexture baseTexture outside pass", "BeginPass 3", "Draw", "EndPass", "End", "EndScene"});
    return calls;
}

struct FlagCase {
    const char* name;
    bool horizontalWall;
    bool verticalWall;
    bool sphere;
};

// The two walls are only tested together, so four of the eight flag combinations are covered.
const FlagCase FlagCases[] = {
    {"nothing on",      false, false, false},
    {"sphere only",     false, false, true },
    {"walls only",      true,  true,  false},
    {"everything on",   true,  true,  true },
};

TEST_F(GameFrameTest, CallsComeInTheFramesOrder)
{
    for (const FlagCase& c : FlagCases) {
        SCOPED_TRACE(c.name);
        horizontalWallEnabled = c.horizontalWall;
        verticalWallEnabled = c.verticalWall;
        sphereEnabled = c.sphere;
        // One game object serves every case, so the sentinel value and the recording are reset
        // before each frame.
        particleAdvection.previousPositions[0].x = -1.0f;
        device.StartRecording();
        game.Frame();
        // The whole call list must match exactly, including its length.
        EXPECT_EQ(device.calls, FrameCalls(c.horizontalWall, c.verticalWall, c.sphere));
    }
}

// The matrices set in a frame are those of the angles this frame's camera update
// gave: the update comes first.
TEST_F(GameFrameTest, MatricesShowThisFramesAngles)
{
    game.Frame();
    // The matrices are recomputed from the angles the frame left behind. The eye position must
    // equal the translation row of the inverse world-view matrix, which only holds if the camera
    // was updated before the matrices were set.
    const CameraMatrices m = ComputeCameraMatrices(orbitCamera.cameraYaw, orbitCamera.cameraPitch, 640.0f / 480.0f);
    const D3DXMATRIX& inverse = m.inverseWorldView;
    EXPECT_EQ(effect.eyePosition.x, inverse._41);
    EXPECT_EQ(effect.eyePosition.y, inverse._42);
    EXPECT_EQ(effect.eyePosition.z, inverse._43);
}

TEST_F(GameFrameTest, FrameGivesBackEveryReferenceAndSetsTheOverlaysTexture)
{
    game.Frame();
    // The overlay's texture is still bound to baseTexture after the frame.
    EXPECT_EQ(effect.baseTexture, game.overlayTexture);
    // A count of zero shows every back-buffer reference the frame took was given back.
    // overReleased shows none was released twice.
    EXPECT_EQ(device.backBuffer.references, 0);
    EXPECT_FALSE(device.backBuffer.overReleased);
}

}  // namespace
