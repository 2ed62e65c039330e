// The scene's geometry: the constant tables, the streaks built from the tracers,
// and the quads of the sphere marker and the overlay.
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "SceneGeometry.h"

namespace {

TEST(SceneGeometryTest, TankIsABoxAroundTheInterior)
{
    // Bottom (0–3) and top (4–7) share their x and z; the interior is ±5.5.
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(TankOutline[corner].position[0], TankOutline[corner + 4].position[0]) << corner;
        EXPECT_EQ(TankOutline[corner].position[2], TankOutline[corner + 4].position[2]) << corner;
        EXPECT_EQ(std::abs(TankOutline[corner].position[0]), 5.5f) << corner;
        EXPECT_EQ(TankOutline[corner].position[1], -2.5f);
        EXPECT_EQ(TankOutline[corner + 4].position[1], 8.5f);
    }
    // The bottom panel covers exactly the bottom rectangle.
    const std::set<std::pair<float, float>> bottom = {
        {TankOutline[0].position[0], TankOutline[0].position[2]}, {TankOutline[1].position[0], TankOutline[1].position[2]},
        {TankOutline[2].position[0], TankOutline[2].position[2]}, {TankOutline[3].position[0], TankOutline[3].position[2]}};
    std::set<std::pair<float, float>> panel;
    for (const SceneVertex& v : TankBottomPanel) {
        EXPECT_EQ(v.position[1], -2.5f);
        panel.insert({v.position[0], v.position[2]});
    }
    EXPECT_EQ(panel, bottom);
}

TEST(SceneGeometryTest, EdgeListsCloseTheirRectangles)
{
    // Each rectangle's four lines visit each of its corners twice.
    const auto cornerUses = [](const WORD* indices, std::size_t count) {
        std::multiset<WORD> uses(indices, indices + count);
        return uses;
    };
    for (WORD corner = 8; corner < 12; ++corner)
        EXPECT_EQ(cornerUses(HorizontalWallEdges, std::size(HorizontalWallEdges)).count(corner), 2u);
    for (WORD corner = 12; corner < 16; ++corner)
        EXPECT_EQ(cornerUses(VerticalWallEdges, std::size(VerticalWallEdges)).count(corner), 2u);
    for (WORD corner = 0; corner < 8; ++corner)
        EXPECT_EQ(cornerUses(TankEdges, std::size(TankEdges)).count(corner), 3u);
}

TEST(SceneGeometryTest, FloorGridSpansSixtyFourUnitsInStepsOfTwo)
{
    EXPECT_EQ(FloorGrid[0].position[0], -32.0f);
    EXPECT_EQ(FloorGrid[0].position[2], -32.0f);
    EXPECT_EQ(FloorGrid[65].position[2], 32.0f);   // line 32, the last along x
    EXPECT_EQ(FloorGrid[66].position[0], -32.0f);  // line 33, the first along z
    EXPECT_EQ(FloorGrid[66].position[2], -32.0f);
    EXPECT_EQ(FloorGrid[67].position[2], 32.0f);
    EXPECT_EQ(FloorGrid[131].position[0], 32.0f);
    for (const SceneVertex& v : FloorGrid) {
        EXPECT_EQ(v.position[1], -3.0f);
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v.color0, FloorGridColor);
        EXPECT_EQ(v.color1, 0u);
    }
}

// One tracer whose position and previous position are given.
struct StreakCase {
    const char* name;
    ParticlePosition previous;
    ParticlePosition position;
    float head[3];
    float tail[3];
};

const StreakCase StreakCases[] = {
    {"at rest in the middle", {12, 6, 12, 0}, {12, 6, 12, 0}, {0, 0, 0}, {0.03f, 0.03f, 0.03f}},
    {"moved two cells in x",  {10, 6, 12, 0}, {12, 6, 12, 0}, {0, 0, 0}, {-0.97f, 0.03f, 0.03f}},
};

TEST(SceneGeometryTest, StreakRunsFromThePositionBackToThePreviousOneShifted)
{
    for (const StreakCase& c : StreakCases) {
        SCOPED_TRACE(c.name);
        alignas(16) ParticlePosition positions[1] = {c.position};
        alignas(16) ParticlePosition previous[1] = {c.previous};
        std::uint32_t colors[1] = {0xff50a0f0};
        ParticleAdvection particles;
        particles.positions = positions;
        particles.previousPositions = previous;
        particles.colors = colors;
        particles.count = 1;

        BuildStreakVertices(particles);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(StreakVertices[0].position[axis], c.head[axis]) << axis;
            EXPECT_FLOAT_EQ(StreakVertices[1].position[axis], c.tail[axis]) << axis;
        }
        EXPECT_EQ(StreakVertices[0].position[3], 1.0f);
        EXPECT_EQ(StreakVertices[1].color0, 0xff50a0f0u);
        EXPECT_EQ(StreakVertices[1].texCoord0[0], 0.0f);
        EXPECT_EQ(StreakVertices[1].color1, 0u);

        // The tracer does not own the test's arrays.
        particles.positions = particles.previousPositions = nullptr;
        particles.colors = nullptr;
    }
}

// The frame draws as many streaks as were built: never past the storage.
TEST(SceneGeometryTest, StreaksBuiltAreTheTracersUpToTheStorage)
{
    std::vector<ParticlePosition> positions(ParticleAdvection::ParticleCount + 1);
    std::vector<std::uint32_t> colors(positions.size());
    ParticleAdvection particles;
    particles.positions = particles.previousPositions = positions.data();
    particles.colors = colors.data();
    particles.count = 3;
    EXPECT_EQ(BuildStreakVertices(particles), 3u);
    particles.count = ParticleAdvection::ParticleCount + 1;
    EXPECT_EQ(BuildStreakVertices(particles), ParticleAdvection::ParticleCount);
    particles.positions = particles.previousPositions = nullptr;
    particles.colors = nullptr;
}

using DrawTest = SceneFixture;

TEST_F(DrawTest, OverlayLandsOneTexelPerPixelInTheLowerRightCorner)
{
    RecordingTexture overlay(448, 128);
    effect.Begin(nullptr, D3DXFX_DONOTSAVESTATE);
    DrawOverlay(&device, &effect, &overlay, 192.0f, 352.0f);

    ASSERT_EQ(device.draws.size(), 1u);
    const RecordedDraw& quad = device.draws[0];
    EXPECT_EQ(quad.pass, 3);
    EXPECT_EQ(effect.baseTexture, &overlay);
    ASSERT_EQ(quad.firstVertices.size(), 4u);
    const float x0 = -0.4015625f, x1 = 0.9984375f, y0 = -0.46458333f, y1 = -0.99791667f;
    const float expected[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        const SceneVertex& v = quad.firstVertices[i];
        EXPECT_FLOAT_EQ(v.position[0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v.position[1], expected[i][1]) << i;
        EXPECT_EQ(v.position[2], 0.0f);
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v.texCoord0[0], expected[i][2]) << i;
        EXPECT_EQ(v.texCoord0[1], expected[i][3]) << i;
        EXPECT_EQ(v.color0, 0xffffffffu);
        EXPECT_EQ(v.color1, 0u);
    }
    EXPECT_EQ(device.backBuffer.references, 0);  // the target's reference is given back
    EXPECT_EQ(effect.pass, -1);
}

TEST_F(DrawTest, SphereMarkerCornersShareTheCentreAndSpreadByTheirOffsets)
{
    effect.Begin(nullptr, D3DXFX_DONOTSAVESTATE);
    DrawSphereMarker(&device, &effect, SphereMarkerCentre);

    ASSERT_EQ(device.draws.size(), 1u);
    const RecordedDraw& quad = device.draws[0];
    EXPECT_EQ(quad.pass, 8);
    ASSERT_EQ(quad.firstVertices.size(), 4u);
    const float offsets[4][2] = {{-2.2f, 2.2f}, {2.2f, 2.2f}, {-2.2f, -2.2f}, {2.2f, -2.2f}};
    const float square[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        const SceneVertex& v = quad.firstVertices[i];
        EXPECT_EQ(v.position[0], 3.0f);
        EXPECT_EQ(v.position[1], 5.0f);
        EXPECT_EQ(v.position[2], -2.0f);
        EXPECT_EQ(v.position[3], 2.2f);
        EXPECT_EQ(v.texCoord0[0], offsets[i][0]) << i;
        EXPECT_EQ(v.texCoord0[1], offsets[i][1]) << i;
        EXPECT_EQ(v.texCoord1[0], square[i][0]) << i;
        EXPECT_EQ(v.texCoord1[1], square[i][1]) << i;
        EXPECT_EQ(v.color0, 0x8080ffffu);
        EXPECT_EQ(v.color1, 0x8080ffffu);
    }
}

}  // namespace
