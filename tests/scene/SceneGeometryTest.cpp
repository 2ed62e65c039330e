// The scene's geometry: the constant tables, the streaks built from the tracers,
// and the quads of the sphere marker and the overlay.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "SceneGeometry.h"

namespace {

// A pass-0 vertex as the design lists it: position (w = 1) and colour, every
// other field zero.
struct Corner {
    float x, y, z;
    D3DCOLOR color;
};

void ExpectVertices(const SceneVertex* vertices, const Corner* expected, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        const SceneVertex& v = vertices[i];
        const Corner& e = expected[i];
        EXPECT_EQ(v.position[0], e.x);
        EXPECT_EQ(v.position[1], e.y);
        EXPECT_EQ(v.position[2], e.z);
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v.color0, e.color);
        EXPECT_EQ(v.texCoord0[0], 0.0f);
        EXPECT_EQ(v.texCoord0[1], 0.0f);
        EXPECT_EQ(v.color1, 0u);
        EXPECT_EQ(v.texCoord1[0], 0.0f);
        EXPECT_EQ(v.texCoord1[1], 0.0f);
    }
}

constexpr D3DCOLOR Tank  = 0xff90e0ff;
constexpr D3DCOLOR Wall  = 0xff90ffe0;
constexpr D3DCOLOR Panel = 0x2090ffe0;

// The bottom rectangle reaches x = 6.0 on its +x side (vertices 1 and 2), so the
// two vertical edges there lean outwards towards the bottom.
const Corner ExpectedTankOutline[16] = {
    {-5.5f, -2.5f, -5.5f, Tank},  //  0  bottom
    { 6.0f, -2.5f, -5.5f, Tank},  //  1
    { 6.0f, -2.5f,  5.5f, Tank},  //  2
    {-5.5f, -2.5f,  5.5f, Tank},  //  3
    {-5.5f,  8.5f, -5.5f, Tank},  //  4  top
    { 5.5f,  8.5f, -5.5f, Tank},  //  5
    { 5.5f,  8.5f,  5.5f, Tank},  //  6
    {-5.5f,  8.5f,  5.5f, Tank},  //  7
    {-5.5f,  1.5f, -3.5f, Wall},  //  8  horizontal wall, upper face
    { 5.5f,  1.5f, -3.5f, Wall},  //  9
    { 5.5f,  1.5f,  5.5f, Wall},  // 10
    {-5.5f,  1.5f,  5.5f, Wall},  // 11
    { 0.0f,  7.5f, -5.5f, Wall},  // 12  vertical wall, −x face
    { 0.0f,  7.5f,  4.0f, Wall},  // 13
    { 0.0f, -2.5f,  4.0f, Wall},  // 14
    { 0.0f, -2.5f, -5.5f, Wall},  // 15
};

const Corner ExpectedHorizontalWallPanel[4] = {
    {-5.5f,  1.5f, -3.5f, Panel},
    { 5.5f,  1.5f, -3.5f, Panel},
    {-5.5f,  1.5f,  5.5f, Panel},
    { 5.5f,  1.5f,  5.5f, Panel},
};
const Corner ExpectedVerticalWallPanel[4] = {
    { 0.0f,  7.5f, -5.5f, Panel},
    { 0.0f,  7.5f,  4.0f, Panel},
    { 0.0f, -2.5f, -5.5f, Panel},
    { 0.0f, -2.5f,  4.0f, Panel},
};
const Corner ExpectedTankBottomPanel[4] = {
    {-5.5f, -2.5f, -5.5f, Panel},
    { 6.0f, -2.5f, -5.5f, Panel},
    {-5.5f, -2.5f,  5.5f, Panel},
    { 6.0f, -2.5f,  5.5f, Panel},
};

const Corner ExpectedAxisLines[4] = {
    {-32.0f, -3.0f,   0.0f, 0x80ff4040},  // x axis, red
    { 32.0f, -3.0f,   0.0f, 0x80ff4040},
    {  0.0f, -3.0f, -32.0f, 0x804040ff},  // z axis, blue
    {  0.0f, -3.0f,  32.0f, 0x804040ff},
};

TEST(SceneGeometryTest, OutlineAndPanelsAreTheDesignsVertices)
{
    ExpectVertices(TankOutline, ExpectedTankOutline, 16);
    {
        SCOPED_TRACE("horizontal wall panel");
        ExpectVertices(HorizontalWallPanel, ExpectedHorizontalWallPanel, 4);
    }
    {
        SCOPED_TRACE("vertical wall panel");
        ExpectVertices(VerticalWallPanel, ExpectedVerticalWallPanel, 4);
    }
    {
        SCOPED_TRACE("tank bottom panel");
        ExpectVertices(TankBottomPanel, ExpectedTankBottomPanel, 4);
    }
    {
        SCOPED_TRACE("axis lines");
        ExpectVertices(AxisLines, ExpectedAxisLines, 4);
    }
}

// Compared pair by pair: a list that visits the same corners in another order
// (crossed diagonals, say) draws other lines.
TEST(SceneGeometryTest, EdgeListsAreTheDesignsPairs)
{
    const std::vector<WORD> tankEdges = {
        0, 1,   1, 2,   2, 3,   3, 0,   // bottom
        4, 5,   5, 6,   6, 7,   7, 4,   // top
        0, 4,   1, 5,   2, 6,   3, 7,   // vertical edges
    };
    const std::vector<WORD> horizontalWallEdges = {8, 9,   9, 10,   10, 11,   11, 8};
    const std::vector<WORD> verticalWallEdges = {12, 13,   13, 14,   14, 15,   15, 12};
    EXPECT_EQ(std::vector<WORD>(std::begin(TankEdges), std::end(TankEdges)), tankEdges);
    EXPECT_EQ(std::vector<WORD>(std::begin(HorizontalWallEdges), std::end(HorizontalWallEdges)), horizontalWallEdges);
    EXPECT_EQ(std::vector<WORD>(std::begin(VerticalWallEdges), std::end(VerticalWallEdges)), verticalWallEdges);
}

// Lines 0 to 32 run along x at z = 2k, lines 33 to 65 along z at x = 2k, for
// k = −16 … 16 in turn.
TEST(SceneGeometryTest, FloorGridIsTheDesignsSixtySixLines)
{
    ASSERT_EQ(FloorGrid.size(), 132u);
    for (int k = -16; k <= 16; ++k) {
        const float at = 2.0f * static_cast<float>(k);
        const std::size_t alongX = static_cast<std::size_t>(2 * (k + 16));
        const std::size_t alongZ = static_cast<std::size_t>(2 * (k + 16 + 33));
        const Corner expected[4] = {
            {-32.0f, -3.0f, at, 0x40ffc090}, {32.0f, -3.0f, at, 0x40ffc090},
            {at, -3.0f, -32.0f, 0x40ffc090}, {at, -3.0f, 32.0f, 0x40ffc090},
        };
        SCOPED_TRACE("k = " + std::to_string(k));
        ExpectVertices(&FloorGrid[alongX], &expected[0], 2);
        ExpectVertices(&FloorGrid[alongZ], &expected[2], 2);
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

// A tracer over the test's own arrays. It lets go of them when it goes, also
// when a failed assertion ends the test early, so that it never frees them.
struct BorrowedTracer : ParticleAdvection {
    BorrowedTracer(ParticlePosition* borrowedPositions, ParticlePosition* borrowedPrevious,
                   std::uint32_t* borrowedColors, std::uint32_t borrowedCount)
    {
        positions = borrowedPositions;
        previousPositions = borrowedPrevious;
        colors = borrowedColors;
        count = borrowedCount;
    }
    ~BorrowedTracer() override
    {
        positions = previousPositions = nullptr;
        colors = nullptr;
    }
};

TEST(SceneGeometryTest, StreakRunsFromThePositionBackToThePreviousOneShifted)
{
    for (const StreakCase& c : StreakCases) {
        SCOPED_TRACE(c.name);
        alignas(16) ParticlePosition positions[1] = {c.position};
        alignas(16) ParticlePosition previous[1] = {c.previous};
        std::uint32_t colors[1] = {0xff50a0f0};
        BorrowedTracer particles(positions, previous, colors, 1);

        BuildStreakVertices(particles);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_FLOAT_EQ(StreakVertices[0].position[axis], c.head[axis]) << axis;
            EXPECT_FLOAT_EQ(StreakVertices[1].position[axis], c.tail[axis]) << axis;
        }
        EXPECT_EQ(StreakVertices[0].position[3], 1.0f);
        EXPECT_EQ(StreakVertices[1].color0, 0xff50a0f0u);
        EXPECT_EQ(StreakVertices[1].texCoord0[0], 0.0f);
        EXPECT_EQ(StreakVertices[1].color1, 0u);
    }
}

// The frame draws as many streaks as were built: never past the storage.
TEST(SceneGeometryTest, StreaksBuiltAreTheTracersUpToTheStorage)
{
    std::vector<ParticlePosition> positions(ParticleAdvection::ParticleCount + 1);
    std::vector<std::uint32_t> colors(positions.size());
    BorrowedTracer particles(positions.data(), positions.data(), colors.data(), 3);
    EXPECT_EQ(BuildStreakVertices(particles), 3u);
    particles.count = ParticleAdvection::ParticleCount + 1;
    EXPECT_EQ(BuildStreakVertices(particles), ParticleAdvection::ParticleCount);
}

// Every width of the build against the formula vertex by vertex, to the bit,
// over the whole storage: coordinates all over the grid and beyond, and every
// colour. Counts that leave one and three particles after the last block of
// four, and fewer than four, show the last particles built and nothing past
// them written.
TEST(SceneGeometryTest, StreaksAreTheFormulaBitForBitAtEachWidth)
{
    struct WidestAgain {
        ~WidestAgain() { UseStreakBuildWidth(StreakBuildWidth::Widest); }
    } widestAgain;
    std::vector<ParticlePosition> positions(ParticleAdvection::ParticleCount);
    std::vector<ParticlePosition> previous(positions.size());
    std::vector<std::uint32_t> colors(positions.size());
    std::uint32_t state = 777;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return -3.0f + 30.0f * float(state >> 8) / float(1u << 24);
    };
    for (std::size_t i = 0; i < positions.size(); ++i) {
        positions[i] = {next(), next(), next(), next()};
        previous[i] = {next(), next(), next(), next()};
        colors[i] = std::uint32_t(i) * 2654435761u;
    }
    BorrowedTracer particles(positions.data(), previous.data(), colors.data(), 0);
    const SceneVertex untouched = ColoredVertex(-1, -1, -1, 0xdeadbeef);

    int widthsRun = 0;
    constexpr std::pair<StreakBuildWidth, int> widths[] = {
        {StreakBuildWidth::Sixteen, 16}, {StreakBuildWidth::SixtyFour, 64}};
    constexpr std::uint32_t counts[] = {ParticleAdvection::ParticleCount, ParticleAdvection::ParticleCount - 3,
                                        ParticleAdvection::ParticleCount - 1, 3};
    for (const auto& [width, bytes] : widths) {
        if (!UseStreakBuildWidth(width)) continue;
        ++widthsRun;
        for (const std::uint32_t count : counts) {
            SCOPED_TRACE(testing::Message() << bytes << "-byte registers, " << count << " particles");
            particles.count = count;
            std::fill(std::begin(StreakVertices), std::end(StreakVertices), untouched);
            ASSERT_EQ(BuildStreakVertices(particles), count);
            for (std::size_t i = 0; i < positions.size(); ++i) {
                const ParticlePosition& head = positions[i];
                const ParticlePosition& tail = previous[i];
                const SceneVertex built[2] = {
                    ColoredVertex((head.x - 12.0f) * 0.5f, (head.y - 6.0f) * 0.5f, (head.z - 12.0f) * 0.5f, colors[i]),
                    ColoredVertex((tail.x - 12.0f + 0.06f) * 0.5f, (tail.y - 6.0f + 0.06f) * 0.5f,
                                  (tail.z - 12.0f + 0.06f) * 0.5f, colors[i]),
                };
                const SceneVertex notBuilt[2] = {untouched, untouched};
                ASSERT_EQ(std::memcmp(&StreakVertices[2 * i], i < count ? built : notBuilt, sizeof built), 0)
                    << "particle " << i;
            }
        }
    }
    // The narrowest runs everywhere; on a CPU with AVX-512 both do.
    EXPECT_GE(widthsRun, 1);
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
