// The program's picture, read back from the real device: the first frames, the
// keys' obstacles, the inflow and the reset, and the mouse-driven camera.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "FluidFlow.h"
#include "KeyboardFeatures.h"
#include "Main.h"
#include "OrbitCamera.h"
#include "OverlayImage.h"
#include "RunningProgram.h"
#include "SceneGeometry.h"
#include "Simulation.h"

namespace {

constexpr std::uint32_t Background = 0xff404040;
constexpr std::uint32_t TankLine = 0xff90e0ff;
constexpr std::uint32_t WallLine = 0xff90ffe0;
constexpr int OverlayLeft = 192;
constexpr int OverlayTop = 352;

bool IsParticleColor(std::uint32_t pixel)
{
    if (pixel >> 24 != 0xFF)
        return false;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t channel = (pixel >> shift) & 0xFF;
        if (channel < 80 || channel % 8 != 0)
            return false;
    }
    return true;
}

// Where a scene point lands in the window, with the camera of the last frame.
struct ScreenPoint {
    float x, y;
};

ScreenPoint Project(float x, float y, float z)
{
    const CameraMatrices m = ComputeCameraMatrices(orbitCamera.cameraYaw, orbitCamera.cameraPitch, 640.0f / 480.0f);
    const D3DXMATRIX& p = m.worldViewProjection;
    const float cx = x * p._11 + y * p._21 + z * p._31 + p._41;
    const float cy = x * p._12 + y * p._22 + z * p._32 + p._42;
    const float cw = x * p._14 + y * p._24 + z * p._34 + p._44;
    return {(cx / cw + 1.0f) * 320.0f, (1.0f - cy / cw) * 240.0f};
}

using ProgramPictureTest = RunningProgram;

TEST_F(ProgramPictureTest, FirstFrameShowsBackgroundFloorTankStreaksAndOverlay)
{
    const Picture picture = Frame();

    // The most common colour is the dark grey background, and the upper left
    // corner shows nothing else.
    EXPECT_GT(CountExactly(picture, Background), 640 * 480 / 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(picture.At(x, y), Background) << x << ", " << y;

    // Floor grid lines: peach at alpha 0x40 over the grey; the x axis: red at
    // alpha 0x80 over a grid line. Each within 2 of the blend, for rounding.
    EXPECT_GT(CountNear(picture, 0xff706054, 2), 500);
    EXPECT_GT(CountNear(picture, 0xffb8504a, 2), 50);

    // The tank's edges, opaque.
    EXPECT_GT(CountExactly(picture, TankLine), 300);

    // Streaks, in the tracers' own opaque colours, inside the tank's outline on
    // the screen.
    float left = 640, right = 0, top = 480, bottom = 0;
    for (const SceneVertex& corner : TankOutline) {
        const ScreenPoint s = Project(corner.position[0], corner.position[1], corner.position[2]);
        left = std::min(left, s.x);
        right = std::max(right, s.x);
        top = std::min(top, s.y);
        bottom = std::max(bottom, s.y);
    }
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if ((x >= OverlayLeft && y >= OverlayTop) || !IsParticleColor(picture.At(x, y)))
                continue;
            const bool in = x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1;
            (in ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 10000);
    EXPECT_EQ(outside, 0);

    // The overlay in the lower right corner: every opaque texel exactly, every
    // transparent one leaving the scene below it.
    const std::vector<unsigned char> overlay = OverlayRgba();
    ASSERT_EQ(overlay.size(), 448u * 128u * 4u);
    int opaque = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 448; ++x) {
            const unsigned char* texel = &overlay[(static_cast<std::size_t>(y) * 448 + x) * 4];
            if (texel[3] != 0xFF)
                continue;
            ++opaque;
            const std::uint32_t expected = 0xFF000000u | std::uint32_t{texel[0]} << 16 |
                                           std::uint32_t{texel[1]} << 8 | texel[2];
            ASSERT_EQ(picture.At(OverlayLeft + x, OverlayTop + y), expected) << x << ", " << y;
        }
    }
    EXPECT_GT(opaque, 2000);
}

struct ObstacleKey {
    const char* name;
    int virtualKey;
    const bool* flag;
};

const ObstacleKey ObstacleKeys[] = {
    {"C: horizontal wall", 'C', &horizontalWallEnabled},
    {"V: vertical wall",   'V', &verticalWallEnabled},
};

TEST_F(ProgramPictureTest, WallKeysShowTheirOutlineAndPanelAndSwitchThemOff)
{
    // Turned, so that neither wall is seen edge-on.
    orbitCamera.targetYaw = orbitCamera.cameraYaw = 0.6f;
    Frame();
    HoldCamera();
    for (const ObstacleKey& key : ObstacleKeys) {
        SCOPED_TRACE(key.name);
        const Picture before = Frame();
        EXPECT_EQ(CountExactly(before, WallLine), 0);

        const Picture on = PressKey(key.virtualKey);
        EXPECT_TRUE(*key.flag);
        EXPECT_GT(CountExactly(on, WallLine), 200);
        // The panel adds its light green to what lies behind it: at least a
        // few thousand pixels turn greener and bluer without losing any channel.
        int lit = 0;
        for (std::size_t i = 0; i < on.pixels.size(); ++i) {
            const std::uint32_t a = before.pixels[i], b = on.pixels[i];
            const int dr = static_cast<int>((b >> 16) & 0xFF) - static_cast<int>((a >> 16) & 0xFF);
            const int dg = static_cast<int>((b >> 8) & 0xFF) - static_cast<int>((a >> 8) & 0xFF);
            const int db = static_cast<int>(b & 0xFF) - static_cast<int>(a & 0xFF);
            lit += dr >= 0 && dg > dr && db > dr && dg >= 20 ? 1 : 0;
        }
        EXPECT_GT(lit, 3000);

        const Picture off = PressKey(key.virtualKey);
        EXPECT_FALSE(*key.flag);
        EXPECT_EQ(CountExactly(off, WallLine), 0);
    }
}

TEST_F(ProgramPictureTest, SphereKeyShowsAShadedTranslucentBall)
{
    Frame();
    HoldCamera();
    const Picture before = Frame();
    const Picture on = PressKey('B');
    ASSERT_TRUE(sphereEnabled);

    const ScreenPoint centre = Project(SphereMarkerCentre.x, SphereMarkerCentre.y, SphereMarkerCentre.z);
    const ScreenPoint edge = Project(SphereMarkerCentre.x + SphereMarkerRadius, SphereMarkerCentre.y,
                                     SphereMarkerCentre.z);
    const float radius = std::abs(edge.x - centre.x);
    ASSERT_GT(radius, 20.0f);
    // Inside the ball the picture turns cyan where it was grey (whose cyanness
    // is 0; the darkest shade of the ball blended over it has 32), and its shading
    // makes the upper left brighter than the lower right.
    const auto cyanness = [](std::uint32_t pixel) {
        return static_cast<int>((pixel >> 8) & 0xFF) + static_cast<int>(pixel & 0xFF) -
               2 * static_cast<int>((pixel >> 16) & 0xFF);
    };
    const auto brightness = [](std::uint32_t pixel) {
        return static_cast<int>((pixel >> 16) & 0xFF) + static_cast<int>((pixel >> 8) & 0xFF) +
               static_cast<int>(pixel & 0xFF);
    };
    int cyan = 0, samples = 0;
    long upperLeft = 0, lowerRight = 0;
    int upperLeftCount = 0, lowerRightCount = 0;
    const int r = static_cast<int>(radius) - 3;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            const int x = static_cast<int>(centre.x) + dx, y = static_cast<int>(centre.y) + dy;
            if (dx * dx + dy * dy > r * r || before.At(x, y) != Background)
                continue;
            ++samples;
            cyan += cyanness(on.At(x, y)) > 16 ? 1 : 0;
            if (dx < 0 && dy < 0) {
                upperLeft += brightness(on.At(x, y));
                ++upperLeftCount;
            } else if (dx > 0 && dy > 0) {
                lowerRight += brightness(on.At(x, y));
                ++lowerRightCount;
            }
        }
    }
    ASSERT_GT(samples, 100);
    ASSERT_GT(upperLeftCount, 10);
    ASSERT_GT(lowerRightCount, 10);
    EXPECT_GT(cyan, samples * 9 / 10);
    EXPECT_GT(upperLeft / upperLeftCount, lowerRight / lowerRightCount + 30);
    // Outside the quad's circle nothing changed but the flow's streaks.
    EXPECT_EQ(on.At(static_cast<int>(centre.x + 1.2f * radius), static_cast<int>(centre.y + 1.2f * radius)),
              before.At(static_cast<int>(centre.x + 1.2f * radius), static_cast<int>(centre.y + 1.2f * radius)));
}

int MovedParticles()
{
    int moved = 0;
    for (std::uint32_t i = 0; i < particleAdvection.count; ++i) {
        const ParticlePosition& p = particleAdvection.positions[i];
        const ParticlePosition& q = particleAdvection.previousPositions[i];
        moved += p.x != q.x || p.y != q.y || p.z != q.z ? 1 : 0;
    }
    return moved;
}

float FastestCell()
{
    float fastest = 0.0f;
    for (int i = 0; i < FluidFlow::CellCount; ++i) {
        const VelocityEntry& v = fluidFlow.velocityField[i];
        fastest = std::max(fastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    return fastest;
}

TEST_F(ProgramPictureTest, InflowMovesTheStreaksRoundTheWallAndResetStopsTheFlow)
{
    Frames(2);
    EXPECT_EQ(MovedParticles(), 0);  // the tank starts at rest

    PressKey('X');
    PressKey('C');
    ASSERT_TRUE(inflowEnabled);
    Frames(60);
    const Picture flowing = Frame();
    EXPECT_GT(MovedParticles(), 5000);
    EXPECT_GT(FastestCell(), 0.05f);
    // The flow goes round the wall: hardly a tracer is inside it, where 3.7 % of
    // them would be if they went through (its 396 cells of the 10 648 inside).
    int inWall = 0;
    for (std::uint32_t i = 0; i < particleAdvection.count; ++i) {
        const ParticlePosition& p = particleAdvection.positions[i];
        inWall += InHorizontalWall(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z)) ? 1 : 0;
    }
    EXPECT_LT(inWall, 100);

    // X off, then Z: the tracers are scattered anew and the tank is at rest.
    const std::vector<ParticlePosition> before(particleAdvection.positions,
                                               particleAdvection.positions + particleAdvection.count);
    PressKey('X');
    ASSERT_FALSE(inflowEnabled);
    PressKey('Z');
    EXPECT_LT(FastestCell(), 1e-6f);
    int scattered = 0;
    for (std::uint32_t i = 0; i < particleAdvection.count; ++i)
        scattered += particleAdvection.positions[i].x != before[i].x ? 1 : 0;
    EXPECT_GT(scattered, 60000);
    Frame();
    EXPECT_EQ(MovedParticles(), 0);
    EXPECT_TRUE(horizontalWallEnabled);  // Z keeps the obstacles
    EXPECT_GT(CountExactly(flowing, WallLine), 0);
}

// The screen positions of the tank's opaque edges: they move when the view turns.
std::vector<std::size_t> TankPixels(const Picture& picture)
{
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        if (picture.pixels[i] == TankLine)
            at.push_back(i);
    return at;
}

// Tank-edge pixels in one picture and not in the other.
std::size_t Moved(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b)
{
    std::vector<std::size_t> difference;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(difference));
    return difference.size();
}

TEST_F(ProgramPictureTest, DragTurnsTheViewWhichTurnsByItselfAgain180FramesAfterTheRelease)
{
    const LPARAM start = (200 << 16) | 300;
    const LPARAM moved = (260 << 16) | 380;
    Frames(2);
    const std::vector<std::size_t> before = TankPixels(Frame());
    WindowProc(window, WM_LBUTTONDOWN, MK_LBUTTON, start);
    WindowProc(window, WM_MOUSEMOVE, MK_LBUTTON, moved);
    Frames(1);
    WindowProc(window, WM_LBUTTONUP, 0, moved);
    Frames(59);  // the shown angles settle on the dragged ones
    const std::vector<std::size_t> settled = TankPixels(Frame());  // 60 frames after the release
    EXPECT_GT(Moved(before, settled), 500u);
    EXPECT_GT(orbitCamera.cameraPitch, 0.2617994f + 0.5f);  // dragged down: seen from higher up

    Frames(114);  // 175 frames after the release: still standing
    EXPECT_LT(Moved(settled, TankPixels(Frame())), 10u);
    Frames(74);  // 250: turning again, slowly at first
    EXPECT_GT(Moved(settled, TankPixels(Frame())), 200u);
}

}  // namespace
