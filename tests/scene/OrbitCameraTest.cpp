// The orbit camera: mouse drags, the per-frame update with its auto-orbit, and
// the matrices the angles give.
#include <cmath>

#include <gtest/gtest.h>

#include "OrbitCamera.h"

namespace {

constexpr float MinPitch = 0.17453294f;
constexpr float MaxPitch = 1.5533431f;

LPARAM CursorAt(int x, int y)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16 |
                               (static_cast<std::uint32_t>(x) & 0xFFFFu));
}

class OrbitCameraTest : public ::testing::Test {
protected:
    void SetUp() override { orbitCamera = OrbitCamera{}; }

    static LRESULT Send(UINT message, int x, int y) { return WindowProc(nullptr, message, 0, CursorAt(x, y)); }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            UpdateCamera();
    }
};

TEST_F(OrbitCameraTest, MoveWithoutButtonChangesNothing)
{
    const OrbitCamera before = orbitCamera;
    Send(WM_MOUSEMOVE, 300, 200);
    EXPECT_EQ(orbitCamera.targetYaw, before.targetYaw);
    EXPECT_EQ(orbitCamera.targetPitch, before.targetPitch);
    EXPECT_EQ(orbitCamera.lastMouseX, 0);
    EXPECT_FALSE(orbitCamera.dragging);
}

TEST_F(OrbitCameraTest, DragTurnsTargetsByTheCursorsSignedMotion)
{
    EXPECT_EQ(Send(WM_LBUTTONDOWN, 100, 100), 0);
    EXPECT_TRUE(orbitCamera.dragging);
    // Left of and above the client area while captured: negative coordinates.
    EXPECT_EQ(Send(WM_MOUSEMOVE, -20, 110), 0);
    EXPECT_FLOAT_EQ(orbitCamera.targetYaw, -1.2f);
    EXPECT_FLOAT_EQ(orbitCamera.targetPitch, 0.2617994f + 0.1f);
    EXPECT_EQ(orbitCamera.lastMouseX, -20);
    EXPECT_EQ(orbitCamera.lastMouseY, 110);
    Send(WM_MOUSEMOVE, -20, 100);
    EXPECT_FLOAT_EQ(orbitCamera.targetPitch, 0.2617994f);
    EXPECT_EQ(Send(WM_LBUTTONUP, -20, 100), 0);
    EXPECT_FALSE(orbitCamera.dragging);
}

TEST_F(OrbitCameraTest, DragClampsPitchExactly)
{
    Send(WM_LBUTTONDOWN, 0, 0);
    Send(WM_MOUSEMOVE, 0, 5000);
    EXPECT_EQ(orbitCamera.targetPitch, MaxPitch);
    Send(WM_MOUSEMOVE, 0, -5000);
    EXPECT_EQ(orbitCamera.targetPitch, MinPitch);
}

TEST_F(OrbitCameraTest, FirstFrameTurnsAtFullSpeed)
{
    UpdateCamera();
    EXPECT_FLOAT_EQ(orbitCamera.targetYaw, 0.003f);
    EXPECT_FLOAT_EQ(orbitCamera.cameraYaw, 0.003f * 0.2f);
}

// One auto-orbit frame from a given elevation target and spin, with the shown
// angles and the yaw target at 0: the spin grows by 0.00003 up to 0.003, the
// elevation moves 1 % of its distance to 30° but at most 0.001 either way, and
// the shown angles then move 0.2 of the way to their targets.
struct OrbitStepCase {
    const char* name;
    float targetPitch;
    float spinSpeed;
    float expectedTargetPitch;
    float expectedSpinSpeed;
};

constexpr float RestPitch = 0.5235988f;

const OrbitStepCase OrbitStepCases[] = {
    {"far above 30°: the limit down", MaxPitch,          0.001f,  MaxPitch - 0.001f,          0.00103f},
    {"far below 30°: the limit up",   MinPitch,          0.001f,  MinPitch + 0.001f,          0.00103f},
    {"just above: 1 % of the way",    RestPitch + 0.05f, 0.003f,  RestPitch + 0.05f - 0.0005f, 0.003f},
    {"just below: 1 % of the way",    RestPitch - 0.05f, 0.0f,    RestPitch - 0.05f + 0.0005f, 0.00003f},
    {"at 30°: no drift",              RestPitch,         0.0029f, RestPitch,                   0.00293f},
};

TEST_F(OrbitCameraTest, AutoOrbitFrameDriftsSpinsAndSmooths)
{
    for (const OrbitStepCase& c : OrbitStepCases) {
        SCOPED_TRACE(c.name);
        orbitCamera = OrbitCamera{};
        orbitCamera.cameraPitch = 0.0f;
        orbitCamera.targetPitch = c.targetPitch;
        orbitCamera.spinSpeed = c.spinSpeed;
        UpdateCamera();
        EXPECT_NEAR(orbitCamera.spinSpeed, c.expectedSpinSpeed, 1e-8f);
        EXPECT_NEAR(orbitCamera.targetYaw, c.expectedSpinSpeed, 1e-8f);
        EXPECT_NEAR(orbitCamera.targetPitch, c.expectedTargetPitch, 1e-6f);
        EXPECT_NEAR(orbitCamera.cameraYaw, 0.2f * c.expectedSpinSpeed, 1e-8f);
        EXPECT_NEAR(orbitCamera.cameraPitch, 0.2f * c.expectedTargetPitch, 1e-6f);
    }
}

TEST_F(OrbitCameraTest, ClickStopsTheOrbitFor180FramesThenItRestartsFromRest)
{
    Frames(10);
    Send(WM_LBUTTONDOWN, 50, 50);
    UpdateCamera();  // a frame that sees the button held
    Send(WM_LBUTTONUP, 50, 50);
    const float yaw = orbitCamera.targetYaw;
    const float pitch = orbitCamera.targetPitch;

    Frames(180);
    EXPECT_EQ(orbitCamera.targetYaw, yaw);
    EXPECT_EQ(orbitCamera.targetPitch, pitch);
    EXPECT_NEAR(orbitCamera.cameraYaw, yaw, 1e-6f);  // the shown angle has settled

    UpdateCamera();
    EXPECT_NEAR(orbitCamera.targetYaw - yaw, 0.00003f, 1e-8f);
    Frames(200);
    EXPECT_FLOAT_EQ(orbitCamera.spinSpeed, 0.003f);
}

TEST_F(OrbitCameraTest, ElevationDriftsBackTowardsThirtyDegreesWithoutOvershoot)
{
    Send(WM_LBUTTONDOWN, 0, 0);
    Send(WM_MOUSEMOVE, 0, 5000);
    UpdateCamera();
    Send(WM_LBUTTONUP, 0, 0);
    Frames(180);
    const float pitch = orbitCamera.targetPitch;

    UpdateCamera();
    EXPECT_FLOAT_EQ(orbitCamera.targetPitch, pitch - 0.001f);
    Frames(3000);
    EXPECT_GE(orbitCamera.targetPitch, 0.5235988f);
    EXPECT_NEAR(orbitCamera.targetPitch, 0.5235988f, 1e-5f);
}

TEST_F(OrbitCameraTest, CaptureLostKeepsDraggingUntilButtonUp)
{
    Send(WM_LBUTTONDOWN, 0, 0);
    Frames(300);
    EXPECT_EQ(orbitCamera.idleFrames, 180);
    EXPECT_EQ(orbitCamera.spinSpeed, 0.0f);
    const float yaw = orbitCamera.targetYaw;
    Frames(300);
    EXPECT_EQ(orbitCamera.targetYaw, yaw);
    Send(WM_MOUSEMOVE, 10, 0);
    EXPECT_FLOAT_EQ(orbitCamera.targetYaw, yaw + 0.1f);
}

// A row vector transformed by a D3DX matrix.
D3DXVECTOR4 Transform(float x, float y, float z, float w, const D3DXMATRIX& m)
{
    D3DXVECTOR4 r;
    r.x = x * m._11 + y * m._21 + z * m._31 + w * m._41;
    r.y = x * m._12 + y * m._22 + z * m._32 + w * m._42;
    r.z = x * m._13 + y * m._23 + z * m._33 + w * m._43;
    r.w = x * m._14 + y * m._24 + z * m._34 + w * m._44;
    return r;
}

TEST(CameraMatricesTest, PointLookedAtIsInTheMiddleAndPlanesMapToDepthZeroAndOne)
{
    const CameraMatrices m = ComputeCameraMatrices(0.0f, 0.0f, 640.0f / 480.0f);
    const D3DXVECTOR4 centre = Transform(0.0f, 2.0f, 0.0f, 1.0f, m.worldViewProjection);
    EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-6f);
    // Along the line of sight from the eye (0, 0, 16): the near plane at 2 is
    // depth 0, the far plane at 512 depth 1.
    const float length = std::sqrt(2.0f * 2.0f + 16.0f * 16.0f);
    const float down = 2.0f / length;
    const float ahead = -16.0f / length;
    const D3DXVECTOR4 nearPoint = Transform(0.0f, 2.0f * down, 16.0f + 2.0f * ahead, 1.0f, m.worldViewProjection);
    const D3DXVECTOR4 farPoint = Transform(0.0f, 512.0f * down, 16.0f + 512.0f * ahead, 1.0f, m.worldViewProjection);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
    // The planes themselves, as a right-handed perspective holds them: depth
    // z·f/(n − f) + n·f/(n − f), over w = −z.
    EXPECT_FLOAT_EQ(m.projection._33, 512.0f / (2.0f - 512.0f));
    EXPECT_FLOAT_EQ(m.projection._43, 2.0f * 512.0f / (2.0f - 512.0f));
    EXPECT_EQ(m.projection._34, -1.0f);
    // 60° vertically, and the window's aspect ratio.
    EXPECT_NEAR(m.projection._22, 1.0f / std::tan(0.5f * 1.0471976f), 1e-6f);
    EXPECT_NEAR(m.projection._11, m.projection._22 * 480.0f / 640.0f, 1e-6f);
}

TEST(CameraMatricesTest, YawTurnsFirstThenPitchAndInverseGivesTheEye)
{
    const float yaw = 0.7f;
    const float pitch = 0.4f;
    const CameraMatrices m = ComputeCameraMatrices(yaw, pitch, 4.0f / 3.0f);
    // Scene +x turned by the yaw about y, then by the pitch about x.
    const D3DXVECTOR4 x = Transform(1.0f, 0.0f, 0.0f, 0.0f, m.world);
    EXPECT_NEAR(x.x, std::cos(yaw), 1e-6f);
    EXPECT_NEAR(x.y, -std::sin(yaw) * -std::sin(pitch), 1e-6f);
    EXPECT_NEAR(x.z, -std::sin(yaw) * std::cos(pitch), 1e-6f);
    // The fourth row of the inverse world-view is the eye in scene coordinates:
    // it lands on (0, 0, 16) in the turned scene.
    const D3DXMATRIX& inverse = m.inverseWorldView;
    const D3DXVECTOR4 eye = Transform(inverse._41, inverse._42, inverse._43, 1.0f, m.world);
    EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
    EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
    EXPECT_NEAR(eye.z, 16.0f, 1e-5f);
}

}  // namespace
