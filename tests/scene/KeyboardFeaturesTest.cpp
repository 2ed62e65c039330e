// Tests of the keyboard flow features: keys that act once, several keys in one
// frame, the reset, the inflow, the three obstacle regions and their repaint.
#include <gtest/gtest.h>

#include <initializer_list>

#include "KeyStateSeam.h"
#include "KeyboardFeatures.h"
#include "Random15.h"
#include "Simulation.h"

namespace {

// Windows virtual-key codes for letters equal their upper-case ASCII values.
constexpr int KeyZ = 0x5A;
constexpr int KeyX = 0x58;
constexpr int KeyC = 0x43;
constexpr int KeyV = 0x56;
constexpr int KeyB = 0x42;

struct Cell {
    int x, y, z;
};

// The process's grid and tracer, created afresh, with every key up and every flag off.
class KeyboardFeaturesTest : public testing::Test {
protected:
    // Resets all the process-wide state the features read: the key seam, the previous key bits
    // used to find keys going down, the four flags and the generator. The grid is created and its
    // velocity field zeroed so each test starts from the same field, and only then are the
    // tracers, which take the grid, created.
    void SetUp() override
    {
        ReleaseKeys();
        previousKeyBits = 0;
        inflowEnabled = horizontalWallEnabled = verticalWallEnabled = sphereEnabled = false;
        random15 = Random15{};
        ASSERT_TRUE(fluidFlow.Create());
        for (int i = 0; i < FluidFlow::CellCount; ++i)
            fluidFlow.velocityField[i] = {0.0f, 0.0f, 0.0f, 0.0f};
        ASSERT_TRUE(particleAdvection.Create(fluidFlow));
    }

    void TearDown() override
    {
        // Released in the reverse of creation order, tracers before the grid they were made from.
        ReleaseKeys();
        particleAdvection.Release();
        fluidFlow.Release();
    }

    static void ReleaseKeys()
    {
        for (int key : {KeyZ, KeyX, KeyC, KeyV, KeyB})
            SetKeyStateDown(key, false);
    }

    // One frame's keyboard features with exactly these keys held down.
    static void Frame(std::initializer_list<int> keysDown)
    {
        // Every key goes up first, so only the listed keys are down; a key acts only in a frame
        // where it is down and was up in the frame before.
        ReleaseKeys();
        for (int key : keysDown)
            SetKeyStateDown(key, true);
        ApplyKeyboardFeatures();
    }

    // Both accessors index their buffer through the grid's CellIndex.
    static LatticeCell& Current(Cell c) { return fluidFlow.currentCells[fluidFlow.CellIndex(c.x, c.y, c.z)]; }
    static LatticeCell& Next(Cell c) { return fluidFlow.nextCells[fluidFlow.CellIndex(c.x, c.y, c.z)]; }

    // The cell has this kind in both buffers.
    static bool Is(Cell c, CellKind kind) { return Current(c).kind == kind && Next(c).kind == kind; }

    // Both buffers hold the fluid at rest: every population exactly its weight.
    static bool AtRest(Cell c)
    {
        for (int d = 0; d < LatticeDirectionCount; ++d) {
            // Exact float comparison: a cell that was disturbed and then reset must hold exactly
            // the weights again.
            if (Current(c).populations[d] != LatticeWeights[d] || Next(c).populations[d] != LatticeWeights[d])
                return false;
        }
        return true;
    }

    static void Disturb(Cell c)
    {
        // An x velocity of 0.05 in both buffers makes AtRest false until something resets or
        // repaints the cell.
        FluidFlow::ImposeVelocity(Current(c), {0.05f, 0.0f, 0.0f});
        FluidFlow::ImposeVelocity(Next(c), {0.05f, 0.0f, 0.0f});
    }

    static void ExpectVelocity(const LatticeCell& cell, LatticeVelocity expected)
    {
        VelocityEntry velocity{};
        // ComputeMoments fills the velocity from the cell's populations.
        FluidFlow::ComputeMoments(cell, velocity);
        // The moments come back from 27 populations that sum to about 1: a
        // few of float's steps at 1 (6e-8 each) off, far below the smallest
        // difference between two of the design's velocities.
        EXPECT_NEAR(velocity.x, expected.x, 1e-7f);
        EXPECT_NEAR(velocity.y, expected.y, 1e-7f);
        EXPECT_NEAR(velocity.z, expected.z, 1e-7f);
    }
};

// Centre of the sphere region, and one cell inside each wall; FirstInflowCell and its velocity are
// the first row of the inflow table.
constexpr Cell SphereCentre = {17, 15, 7};
constexpr Cell HorizontalWallCell = {3, 8, 10};
constexpr Cell VerticalWallCell = {12, 15, 3};
constexpr Cell FirstInflowCell = {16, 16, 16};
constexpr LatticeVelocity FirstInflowVelocity = {-0.2f, -0.2f, 0.2f};

}  // namespace

// A test name, the key's virtual-key code and the global flag that key flips.
struct FlagKey {
    const char* name;
    int key;
    bool* flag;
};

class KeyboardFlagTest : public KeyboardFeaturesTest, public testing::WithParamInterface<FlagKey> {};

TEST_P(KeyboardFlagTest, HeldKeyActsOnceAndActsAgainOnlyAfterRelease)
{
    const FlagKey& k = GetParam();
    // Pressed: on. Held for two more frames: still on. Released: still on. Pressed again: off.
    Frame({k.key});
    EXPECT_TRUE(*k.flag);
    Frame({k.key});
    Frame({k.key});
    EXPECT_TRUE(*k.flag) << "held down: no further flips";
    Frame({});
    EXPECT_TRUE(*k.flag);
    Frame({k.key});
    EXPECT_FALSE(*k.flag);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardFlagTest,
                         testing::Values(FlagKey{"X", KeyX, &inflowEnabled},
                                         FlagKey{"C", KeyC, &horizontalWallEnabled},
                                         FlagKey{"V", KeyV, &verticalWallEnabled},
                                         FlagKey{"B", KeyB, &sphereEnabled}),
                         [](const testing::TestParamInfo<FlagKey>& info) { return std::string(info.param.name); });

TEST_F(KeyboardFeaturesTest, HeldResetKeyScattersOnce)
{
    Frame({KeyZ});
    // The generator's state stands for the draws made so far; an unchanged state after the held
    // frame means no second scatter.
    const std::uint32_t drawsAfterFirstPress = random15.state;
    Frame({KeyZ});
    EXPECT_EQ(random15.state, drawsAfterFirstPress);
}

TEST_F(KeyboardFeaturesTest, KeysGoingDownTogetherActInOrderResetFlipsInflowRepaint)
{
    // X goes down first, so the inflow is already on in the frame under test; the disturbance and
    // a fresh generator come afterwards, so the first scattered x is a fixed value.
    Frame({KeyX});
    Disturb({5, 5, 5});
    random15 = Random15{};
    // Z, C and B all go down in the same frame.
    Frame({KeyZ, KeyC, KeyB});

    // Z: the tracers scattered (the first coordinate a fresh generator gives) and
    // the grid reset ...
    EXPECT_EQ(particleAdvection.positions[0].x, 2.02752685546875f);
    EXPECT_TRUE(AtRest({5, 5, 5}));
    // ... then both flips, the inflow after the reset, and one repaint after the reset.
    EXPECT_TRUE(horizontalWallEnabled);
    EXPECT_TRUE(sphereEnabled);
    // The inflow cell is driven even though the reset ran in this same frame, so the inflow is
    // applied after the reset.
    ExpectVelocity(Current(FirstInflowCell), FirstInflowVelocity);
    // The C and B regions are solid and the V region, whose flag is off, stays fluid.
    EXPECT_TRUE(Is(HorizontalWallCell, Solid));
    EXPECT_TRUE(Is(SphereCentre, Solid));
    EXPECT_TRUE(Is(VerticalWallCell, Fluid));
}

TEST_F(KeyboardFeaturesTest, ResetWithTheSphereOnLeavesItSolidInTheSameFrame)
{
    // B goes down and then up, so only Z goes down in the frame under test.
    Frame({KeyB});
    Frame({});
    Disturb({5, 5, 5});
    Disturb(SphereCentre);
    Frame({KeyZ});
    EXPECT_TRUE(AtRest({5, 5, 5}));
    EXPECT_TRUE(Is({5, 5, 5}, Fluid));
    EXPECT_TRUE(Is(SphereCentre, Solid));
    EXPECT_TRUE(AtRest(SphereCentre));
    // Cell (0, 5, 5) lies on the tank's face, so the reset also rebuilds the tank walls.
    EXPECT_TRUE(Is({0, 5, 5}, Solid)) << "the tank's walls are back";
}

TEST_F(KeyboardFeaturesTest, InflowKeyRepaintsNothingAndSwitchingItOffLeavesTheCells)
{
    // The horizontal wall is made and its cell then disturbed, so a repaint would show as a cell
    // back at rest.
    Frame({KeyC});
    Frame({});
    Disturb(HorizontalWallCell);
    Frame({KeyX});
    EXPECT_FALSE(AtRest(HorizontalWallCell)) << "X does not repaint";
    ExpectVelocity(Current(FirstInflowCell), FirstInflowVelocity);

    // Switching the inflow off stops driving the cell but does not reset it: the 0.05 disturbance
    // stays and the cell stays fluid.
    Frame({});
    Disturb(FirstInflowCell);
    Frame({KeyX});
    EXPECT_FALSE(inflowEnabled);
    ExpectVelocity(Current(FirstInflowCell), {0.05f, 0.0f, 0.0f});  // as left, no longer driven
    EXPECT_TRUE(Is(FirstInflowCell, Fluid));
}

TEST_F(KeyboardFeaturesTest, InflowDrivesItsFirstCellEveryFrameWhateverTheStepLeft)
{
    // Step moves the grid on between frames, and each following frame with the inflow on sets the
    // first inflow cell again in both buffers.
    Frame({KeyX});
    for (int frame = 0; frame < 4; ++frame) {
        ExpectVelocity(Current(FirstInflowCell), FirstInflowVelocity);
        ExpectVelocity(Next(FirstInflowCell), FirstInflowVelocity);
        fluidFlow.Step();
        Frame({});
    }
}

TEST_F(KeyboardFeaturesTest, InflowCellsAreFluidWithTheirVelocities)
{
    // The design's inflow, written out here rather than read from the program's
    // table, so that a wrong number there cannot pass.
    struct Inflow {
        Cell cell;
        LatticeVelocity velocity;
    };
    const Inflow inflows[] = {
        {{16, 16, 16}, {-0.2f,      -0.2f,   0.2f}},
        {{ 4,  4,  4}, { 0.2f,      -0.04f,  0.0f}},
        {{ 4, 16, 12}, { 0.009375f,  0.0125f, 0.0f}},
        {{ 4, 16,  2}, { 0.0f,      -0.025f, 0.0f}},
        {{20,  4,  2}, { 0.0625f,    0.125f, 0.0f}},
    };
    // Making the inflow cells solid first shows that the inflow also sets their kind back to
    // fluid.
    for (const Inflow& inflow : inflows) {
        FluidFlow::SetCell(Current(inflow.cell), Solid);
        FluidFlow::SetCell(Next(inflow.cell), Solid);
    }
    Frame({KeyX});
    for (const Inflow& inflow : inflows) {
        const Cell& c = inflow.cell;
        SCOPED_TRACE(testing::Message() << "inflow at " << c.x << ", " << c.y << ", " << c.z);
        EXPECT_TRUE(Is(c, Fluid));
        ExpectVelocity(Current(c), inflow.velocity);
        ExpectVelocity(Next(c), inflow.velocity);
    }
}

TEST_F(KeyboardFeaturesTest, RepaintPutsEveryObstacleBackToRest)
{
    // V and B go on and then up; the C frame then adds the horizontal wall and repaints every
    // enabled region, V and B included.
    Frame({KeyV, KeyB});
    Frame({});
    Disturb(VerticalWallCell);
    Disturb(SphereCentre);
    Disturb({5, 5, 5});
    Frame({KeyC});
    EXPECT_TRUE(Is(VerticalWallCell, Solid));
    EXPECT_TRUE(AtRest(VerticalWallCell));
    EXPECT_TRUE(Is(SphereCentre, Solid));
    EXPECT_TRUE(AtRest(SphereCentre));
    // Cell (5, 5, 5) lies in no region, so it keeps its disturbance.
    EXPECT_FALSE(AtRest({5, 5, 5})) << "cells outside the regions are not touched";
}

TEST_F(KeyboardFeaturesTest, VerticalWallAloneHasASlitWhereTheHorizontalWallWouldCrossIt)
{
    // With only V on, the wall has a slit along y = 8 for z from 5 to 19; the cells just beside
    // the slit are solid, and (12, 21, 10) and (12, 10, 20) are openings in the wall.
    Frame({KeyV});
    for (int z = 5; z <= 19; ++z)
        EXPECT_TRUE(Is({12, 8, z}, Fluid)) << "z = " << z;
    for (Cell c : {Cell{12, 8, 4}, Cell{12, 7, 10}, Cell{12, 9, 10}, Cell{12, 20, 1}})
        EXPECT_TRUE(Is(c, Solid)) << c.x << ", " << c.y << ", " << c.z;
    for (Cell c : {Cell{12, 21, 10}, Cell{12, 10, 20}})
        EXPECT_TRUE(Is(c, Fluid)) << "opening at " << c.x << ", " << c.y << ", " << c.z;

    // Adding the horizontal wall fills the slit.
    Frame({KeyC});
    for (int z = 5; z <= 19; ++z)
        EXPECT_TRUE(Is({12, 8, z}, Solid)) << "z = " << z;
}

TEST_F(KeyboardFeaturesTest, SphereBoundaryCells)
{
    Frame({KeyB});
    struct Case {
        Cell cell;
        CellKind kind;
    };
    // A cell is solid when its squared distance from (17, 15, 7) is below 25; for (21, 15, 10) dx
    // = 4 and dz = 3 give 16 + 9 = 25, so it stays fluid.
    for (const Case& c : {Case{{17, 15, 7}, Solid},    // the centre
                          Case{{13, 15, 7}, Solid},    // 16 < 25
                          Case{{12, 15, 7}, Fluid},    // 25 is not less than 25
                          Case{{14, 12, 7}, Solid},    // 9 + 9 = 18
                          Case{{14, 11, 7}, Fluid},    // 9 + 16 = 25
                          Case{{21, 15, 10}, Fluid}})  // 16 + 9 = 25
        EXPECT_TRUE(Is(c.cell, c.kind)) << c.cell.x << ", " << c.cell.y << ", " << c.cell.z;
}

TEST(ObstacleRegionTest, SizesOverlapAndBounds)
{
    // Counted over the whole 24-cell grid: each region's size, the cells both walls share, and any
    // sphere cell on a wall.
    int horizontal = 0, vertical = 0, shared = 0, sphere = 0, sphereOnWalls = 0;
    for (int z = 0; z < 24; ++z) {
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const bool h = InHorizontalWall(x, y, z), v = InVerticalWall(x, y, z), s = InSphere(x, y, z);
                horizontal += h;
                vertical += v;
                shared += h && v;
                sphere += s;
                sphereOnWalls += s && (h || v);
                if (s) {
                    // Every sphere cell lies within 4 of the centre on each axis.
                    EXPECT_TRUE(x >= 13 && x <= 21 && y >= 11 && y <= 19 && z >= 3 && z <= 11);
                }
                if (h || v || s) {
                    EXPECT_TRUE(x > 0 && x < 23 && y > 0 && y < 23 && z > 0 && z < 23) << "face cells stay walls";
                }
            }
        }
    }
    // The walls cover 396 + 380 − 15 = 761 distinct cells; the 485 sphere cells touch neither
    // wall, and no inflow cell lies in any region.
    EXPECT_EQ(horizontal, 396);
    EXPECT_EQ(vertical, 380);
    EXPECT_EQ(shared, 15);
    EXPECT_EQ(sphere, 485);
    EXPECT_EQ(sphereOnWalls, 0);
    for (const InflowCell& c : InflowCells)
        EXPECT_FALSE(InHorizontalWall(c.x, c.y, c.z) || InVerticalWall(c.x, c.y, c.z) || InSphere(c.x, c.y, c.z));
}

TEST_F(KeyboardFeaturesTest, AllObstaclesMakeExactlyTheirCellsSolid)
{
    // All three regions go on in one frame; the interior then holds 761 + 485 = 1246 solid cells,
    // so nothing outside the regions turned solid.
    Frame({KeyC, KeyV, KeyB});
    int solidInside = 0;
    for (int z = 1; z < 23; ++z)
        for (int y = 1; y < 23; ++y)
            for (int x = 1; x < 23; ++x)
                solidInside += Is({x, y, z}, Solid);
    EXPECT_EQ(solidInside, 396 + 380 - 15 + 485);

    // Pressing all three again switches them all off, and the repaint leaves every interior cell
    // fluid; face cells are left out because they stay tank walls.
    Frame({});
    Frame({KeyC, KeyV, KeyB});
    for (int z = 1; z < 23; ++z)
        for (int y = 1; y < 23; ++y)
            for (int x = 1; x < 23; ++x)
                ASSERT_TRUE(Is({x, y, z}, Fluid)) << x << ", " << y << ", " << z;
}

TEST_F(KeyboardFeaturesTest, GridWithoutCellsIsLeftAlone)
{
    // With the grid and tracers released, the keys still flip their flags, and the frames that
    // follow must not touch cell memory.
    particleAdvection.Release();
    fluidFlow.Release();
    Frame({KeyX, KeyC, KeyV, KeyB});
    EXPECT_TRUE(inflowEnabled);
    EXPECT_TRUE(sphereEnabled);
    Frame({});
}
