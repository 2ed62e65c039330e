// Tests of the tracer: the scatter of a fresh run, the range test, the step and
// its clamp, respawns out of walls and obstacles, positions off the grid, and
// failed allocations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <limits>
#include <tuple>
#include <vector>

#include "FailingAllocation.h"
#include "ParticleAdvection.h"
#include "Random15.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

struct Point {
    float x, y, z;
};

// What a fresh generator gives the first particle, and then the second.
constexpr Point FirstDraw = {2.02752685546875f, 14.39849853515625f, 6.2525634765625f};  // cell (2, 14, 6)
constexpr std::uint32_t FirstDrawColor = 0xFF50B070;
constexpr Point SecondDraw = {19.791748046875f, 14.86981201171875f, 12.556884765625f};  // cell (19, 14, 12)
constexpr std::uint32_t SecondDrawColor = 0xFFD8B0A0;

// A float's bits (Emscripten 3.1.6's libc++ has no std::bit_cast).
std::uint32_t Bits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void ExpectAt(const ParticlePosition& position, Point expected)
{
    EXPECT_EQ(position.x, expected.x);
    EXPECT_EQ(position.y, expected.y);
    EXPECT_EQ(position.z, expected.z);
}

enum class Block { Lanes, OneByOne };

std::string BlockName(Block block)
{
    return block == Block::Lanes ? "Lanes" : "OneByOne";
}

// A grid at rest with every velocity zero (as a step of a grid at rest leaves it),
// and a tracer created on it from a fresh generator.
class ParticleAdvectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        random15 = Random15{};
        ASSERT_TRUE(grid.Create());
        for (int i = 0; i < FluidFlow::CellCount; ++i)
            grid.velocityField[i] = {0.0f, 0.0f, 0.0f, 0.0f};
        ASSERT_TRUE(tracer.Create(grid));
    }

    void SetVelocity(int x, int y, int z, Point velocity)
    {
        grid.velocityField[grid.CellIndex(x, y, z)] = {velocity.x, velocity.y, velocity.z, 0.0f};
    }

    void MakeSolid(int x, int y, int z)
    {
        const int i = grid.CellIndex(x, y, z);
        FluidFlow::SetCell(grid.currentCells[i], Solid);
        FluidFlow::SetCell(grid.nextCells[i], Solid);
    }

    // Particle 0 is advanced first, so a fresh generator gives its respawns the
    // known draws whatever the other particles do later in the same Advance.
    // Particles 1 to 7 share its block of eight: resting in the interior they
    // let the block be advanced in lanes; with particle 7 outside, it is
    // advanced one particle at a time.
    void PlaceFirstParticle(Point at, Block block = Block::Lanes)
    {
        tracer.positions[0] = {at.x, at.y, at.z, 0.0f};
        for (std::uint32_t i = 1; i < 8; ++i)
            tracer.positions[i] = {10.5f, 10.5f, 10.5f, 0.0f};
        if (block == Block::OneByOne)
            tracer.positions[7].x = 0.5f;
        random15 = Random15{};
    }

    FluidFlow grid;
    ParticleAdvection tracer;
};

}  // namespace

TEST_F(ParticleAdvectionTest, CreateScattersTheSameParticlesEveryRun)
{
    EXPECT_EQ(tracer.count, ParticleAdvection::ParticleCount);
    EXPECT_EQ(tracer.velocityField, grid.velocityField);
    ExpectAt(tracer.positions[0], FirstDraw);
    EXPECT_EQ(tracer.colors[0], FirstDrawColor);
    ExpectAt(tracer.positions[1], SecondDraw);
    EXPECT_EQ(tracer.colors[1], SecondDrawColor);
    for (auto* array : {static_cast<const void*>(tracer.positions), static_cast<const void*>(tracer.previousPositions),
                        static_cast<const void*>(tracer.colors)})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array) % 16, 0u);

    bool sawCell23 = false;
    for (std::uint32_t i = 0; i < tracer.count; ++i) {
        const ParticlePosition& p = tracer.positions[i];
        for (float c : {p.x, p.y, p.z}) {
            ASSERT_GE(c, 2.0f);
            ASSERT_LT(c, 24.0f);
            sawCell23 = sawCell23 || c >= 23.0f;
        }
    }
    EXPECT_TRUE(sawCell23) << "the draw reaches the wall layer 23";
}

// The range test: cells 1 to 22 pass; anything else, including values that
// have no int, is respawned, here onto the first draw of a fresh generator, and
// then moves. Every cell, walls too, carries a step of exactly 1 along z, so a
// particle that was not respawned before its step would end elsewhere.
struct RangeCase {
    const char* name;
    Point start;
    bool respawned;
};

class ParticleRangeTest : public ParticleAdvectionTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(ParticleRangeTest, RespawnsExactlyTheParticlesOutsideTheInteriorBeforeTheirStep)
{
    const RangeCase& c = GetParam();
    for (int i = 0; i < FluidFlow::CellCount; ++i)
        grid.velocityField[i] = {0.0f, 0.0f, 0.008f, 0.0f};
    PlaceFirstParticle(c.start);
    const std::uint32_t colorBefore = tracer.colors[0];
    tracer.Advance();
    const Point from = c.respawned ? FirstDraw : c.start;
    ExpectAt(tracer.previousPositions[0], from);
    ExpectAt(tracer.positions[0], {from.x, from.y, from.z + 1.0f});
    EXPECT_EQ(tracer.colors[0], c.respawned ? FirstDrawColor : colorBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ParticleRangeTest,
    testing::Values(RangeCase{"LowestInteriorCell",     {1.0f, 1.0f, 1.0f},         false},
                    RangeCase{"HighestInteriorCell",    {22.99f, 22.99f, 21.5f},    false},
                    RangeCase{"Exactly23",              {5.5f, 23.0f, 5.5f},        true},
                    RangeCase{"JustBelow1",             {0.99999994f, 5.5f, 5.5f},  true},
                    RangeCase{"MinusHalfIsCell0",       {-0.5f, 5.5f, 5.5f},        true},
                    RangeCase{"WallCell0",              {5.5f, 0.5f, 5.5f},         true},
                    RangeCase{"WallCell23",             {5.5f, 5.5f, 23.5f},        true},
                    RangeCase{"OffTheGrid",             {5.5f, 30.0f, 5.5f},        true},
                    RangeCase{"NaN",                    {NaN, 5.5f, 5.5f},          true},
                    RangeCase{"PlusInfinity",           {5.5f, Infinity, 5.5f},     true},
                    RangeCase{"MinusInfinity",          {5.5f, 5.5f, -Infinity},    true},
                    RangeCase{"BeyondIntRange",         {3.0e9f, 5.5f, 5.5f},       true},
                    RangeCase{"BelowIntRange",          {5.5f, -3.0e9f, 5.5f},      true}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// One step from (5.5, 5.5, 5.5) with the velocity of that cell. The velocity is
// scaled by 50 and then by 2.5; a step longer than 4 cells is cut to 4.
struct StepCase {
    const char* name;
    Point velocity;
    Point step;
    float tolerance;  // 0 where the float arithmetic is exact
};

class ParticleStepTest : public ParticleAdvectionTest,
                         public testing::WithParamInterface<std::tuple<StepCase, Block>> {};

TEST_P(ParticleStepTest, MovesByTheScaledAndClampedVelocity)
{
    const auto& [c, block] = GetParam();
    constexpr Point start = {5.5f, 5.5f, 5.5f};
    PlaceFirstParticle(start, block);
    SetVelocity(5, 5, 5, c.velocity);
    tracer.Advance();
    ExpectAt(tracer.previousPositions[0], start);
    const ParticlePosition& p = tracer.positions[0];
    EXPECT_NEAR(p.x, start.x + c.step.x, c.tolerance);
    EXPECT_NEAR(p.y, start.y + c.step.y, c.tolerance);
    EXPECT_NEAR(p.z, start.z + c.step.z, c.tolerance);
}

// 0.032f * 50 rounds to 1.6f, and 1.6f * 2.5 to exactly 4: a step of length
// exactly 4 is not touched. The clamp divides by a rounded length, hence 1e-5.
constexpr float Diagonal = 4.0f / 1.7320508f;  // each component of a 4-cell step along (1, 1, 1)
INSTANTIATE_TEST_SUITE_P(
    Steps, ParticleStepTest,
    testing::Combine(
        testing::Values(StepCase{"Zero",               {0.0f, 0.0f, 0.0f},         {0.0f, 0.0f, 0.0f},                 0.0f},
                        StepCase{"Short",              {0.0f, 0.008f, -0.004f},    {0.0f, 1.0f, -0.5f},                0.0f},
                        StepCase{"ExactlyFourLong",    {0.032f, 0.0f, 0.0f},       {4.0f, 0.0f, 0.0f},                 0.0f},
                        StepCase{"LongerCutToFour",    {0.0f, 0.0f, -0.1f},        {0.0f, 0.0f, -4.0f},                1e-5f},
                        StepCase{"LongDiagonal",       {0.1f, 0.1f, 0.1f},         {Diagonal, Diagonal, Diagonal},     1e-5f},
                        StepCase{"JustOverFour",       {0.0f, 0.0321f, 0.0f},      {0.0f, 4.0f, 0.0f},                 1e-5f}),
        testing::Values(Block::Lanes, Block::OneByOne)),
    [](const testing::TestParamInfo<std::tuple<StepCase, Block>>& info) {
        return std::string(std::get<0>(info.param).name) + BlockName(std::get<1>(info.param));
    });

// Respawns of particle 0 in one Advance: out of the walls before its step, with
// the new cell's velocity for the step and that cell not tested before it; out
// of an obstacle after the step; and again while the new place is solid. Each
// in lanes and one particle at a time.
struct Cell {
    int x, y, z;
};

struct RespawnCase {
    const char* name;
    Point start;
    Cell moving;  // the one cell with a velocity
    Point velocity;
    std::vector<Cell> solid;
    Point previous;  // after the Advance
    Point position;
    std::uint32_t color;
};

const RespawnCase RespawnCases[] = {
    // A step of exactly 1 in x; the colour of where it was put, not of where it went.
    // A step of exactly 1 in x; the colour of where it was put, not of where it went.
    {"FromTheWallMovesWithItsNewCell", {23.5f, 5.5f, 5.5f}, {2, 14, 6}, {0.008f, 0.0f, 0.0f},    {},
     FirstDraw,  {FirstDraw.x + 1.0f, FirstDraw.y, FirstDraw.z}, FirstDrawColor},
    // The new cell is solid and carries it out into cell (3, 14, 6).
    {"FromTheWallIntoASolidCellMoves", {0.5f, 5.5f, 5.5f},  {2, 14, 6}, {0.008f, 0.0f, 0.0f},    {{2, 14, 6}},
     FirstDraw,  {FirstDraw.x + 1.0f, FirstDraw.y, FirstDraw.z}, FirstDrawColor},
    // The new cell is solid and at rest: respawned again after the step.
    {"FromTheWallIntoARestingSolid",   {0.5f, 5.5f, 5.5f},  {5, 5, 5},  {0.0f, 0.0f, 0.0f},      {{2, 14, 6}},
     SecondDraw, SecondDraw,                                     SecondDrawColor},
    // Into the obstacle at (6, 5, 5), then onto the solid cell of the first draw.
    {"FromObstaclesUntilOutOfEvery",   {5.5f, 5.5f, 5.5f},  {5, 5, 5},  {0.008f, 0.0f, 0.0f},    {{6, 5, 5}, {2, 14, 6}},
     SecondDraw, SecondDraw,                                     SecondDrawColor},
    // A step of exactly -1.953125: to x = -0.703125, cell 0, a wall.
    {"StepEndingInTheWallCell0",       {1.25f, 5.5f, 5.5f}, {1, 5, 5},  {-0.015625f, 0.0f, 0.0f}, {},
     FirstDraw,  FirstDraw,                                      FirstDrawColor},
};

class ParticleRespawnTest : public ParticleAdvectionTest,
                            public testing::WithParamInterface<std::tuple<RespawnCase, Block>> {};

TEST_P(ParticleRespawnTest, LandsOnTheDrawsOutsideEveryObstacle)
{
    const auto& [c, block] = GetParam();
    PlaceFirstParticle(c.start, block);
    SetVelocity(c.moving.x, c.moving.y, c.moving.z, c.velocity);
    for (const Cell& cell : c.solid)
        MakeSolid(cell.x, cell.y, cell.z);
    tracer.Advance();
    ExpectAt(tracer.previousPositions[0], c.previous);
    ExpectAt(tracer.positions[0], c.position);
    EXPECT_EQ(tracer.colors[0], c.color);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParticleRespawnTest,
    testing::Combine(testing::ValuesIn(RespawnCases), testing::Values(Block::Lanes, Block::OneByOne)),
    [](const testing::TestParamInfo<std::tuple<RespawnCase, Block>>& info) {
        return std::string(std::get<0>(info.param).name) + BlockName(std::get<1>(info.param));
    });

// Two respawns in one Advance, every other particle at rest: the one of the
// lower index draws first, whichever of them goes in lanes and whichever is
// left to one particle at a time. Blocks of sixteen test a block's new cells
// only after the next block has moved; the last block is tested at the end.
struct DrawOrderCase {
    const char* name;
    std::uint32_t first, second;  // indices, first < second; second 0: no second respawn
    bool firstOutside;            // first put outside the interior, else moved into an obstacle
};

const DrawOrderCase DrawOrderCases[] = {
    {"ObstacleThenNextBlockOneByOne", 0, 19, false},
    {"ObstacleThenLaterBlockOneByOne", 5, 40, false},
    {"OneByOneThenObstacleInNextBlock", 3, 16, true},
    {"ObstacleInTheLastBlock", ParticleAdvection::ParticleCount - 3, 0, false},
};

class ParticleDrawOrderTest : public ParticleAdvectionTest, public testing::WithParamInterface<DrawOrderCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, ParticleDrawOrderTest, testing::ValuesIn(DrawOrderCases),
                         [](const testing::TestParamInfo<DrawOrderCase>& info) { return std::string(info.param.name); });

TEST_P(ParticleDrawOrderTest, RespawnsDrawInParticleOrder)
{
    const DrawOrderCase& c = GetParam();
    for (std::uint32_t i = 0; i < tracer.count; ++i)
        tracer.positions[i] = {10.5f, 10.5f, 10.5f, 0.0f};
    SetVelocity(5, 5, 5, {0.008f, 0.0f, 0.0f});  // into the obstacle
    MakeSolid(6, 5, 5);
    const std::uint32_t obstacle = c.firstOutside ? c.second : c.first;
    tracer.positions[obstacle] = {5.5f, 5.5f, 5.5f, 0.0f};
    const bool both = c.second != 0;
    if (both)
        tracer.positions[c.firstOutside ? c.first : c.second].x = 0.5f;
    random15 = Random15{};
    tracer.Advance();
    ExpectAt(tracer.positions[c.first], FirstDraw);
    if (both)
        ExpectAt(tracer.positions[c.second], SecondDraw);
}

TEST_F(ParticleAdvectionTest, NoParticleEndsInASolidCell)
{
    for (int z = 3; z < 20; ++z)
        for (int y = 3; y < 20; ++y)
            MakeSolid(12, y, z);
    for (int i = 0; i < FluidFlow::CellCount; ++i)
        grid.velocityField[i] = {0.03f, -0.01f, 0.02f, 0.0f};
    for (int frame = 0; frame < 3; ++frame) {
        tracer.Advance();
        for (std::uint32_t i = 0; i < tracer.count; ++i) {
            const ParticlePosition& p = tracer.positions[i];
            if (p.x < 0.0f || p.x >= 24.0f || p.y < 0.0f || p.y >= 24.0f || p.z < 0.0f || p.z >= 24.0f)
                continue;
            ASSERT_NE(grid.currentCells[grid.CellIndex(int(p.x), int(p.y), int(p.z))].kind, Solid) << "particle " << i;
        }
    }
}

// A step that ends off the grid, or a velocity that is not a number, leaves a
// position with no cell: it is not looked up (the sanitizers would see it) and
// not respawned until the range test of the next Advance.
struct OffGridCase {
    const char* name;
    Point start;
    Point velocity;
};

class ParticleOffGridTest : public ParticleAdvectionTest,
                            public testing::WithParamInterface<std::tuple<OffGridCase, Block>> {};

TEST_P(ParticleOffGridTest, IsLeftThereAndRespawnedByTheNextAdvance)
{
    const auto& [c, block] = GetParam();
    PlaceFirstParticle(c.start, block);
    SetVelocity(int(c.start.x), int(c.start.y), int(c.start.z), c.velocity);
    const std::uint32_t colorBefore = tracer.colors[0];
    tracer.Advance();
    const ParticlePosition& p = tracer.positions[0];
    EXPECT_FALSE(p.x >= 0.0f && p.x < 24.0f && p.y >= 0.0f && p.y < 24.0f && p.z >= 0.0f && p.z < 24.0f);
    EXPECT_EQ(tracer.colors[0], colorBefore);

    random15 = Random15{};
    tracer.Advance();
    ExpectAt(tracer.positions[0], FirstDraw);
    EXPECT_EQ(tracer.colors[0], FirstDrawColor);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ParticleOffGridTest,
    testing::Combine(
        testing::Values(OffGridCase{"BelowZero",         {1.5f, 5.5f, 5.5f},     {-0.032f, 0.0f, 0.0f}},
                        OffGridCase{"Beyond24",          {5.5f, 22.5f, 5.5f},    {0.0f, 0.032f, 0.0f}},
                        OffGridCase{"NaNVelocity",       {5.5f, 5.5f, 5.5f},     {NaN, 0.0f, 0.0f}},
                        OffGridCase{"InfiniteVelocity",  {5.5f, 5.5f, 5.5f},     {0.0f, 0.0f, Infinity}}),
        testing::Values(Block::Lanes, Block::OneByOne)),
    [](const testing::TestParamInfo<std::tuple<OffGridCase, Block>>& info) {
        return std::string(std::get<0>(info.param).name) + BlockName(std::get<1>(info.param));
    });

// A block advanced in lanes, and a copy of it whose particles outside the
// interior send it one particle at a time.
struct LaneCase {
    std::uint32_t block;         // particles advanced together
    std::uint32_t outside[2];    // particles of the copy put outside (repeated when one is enough)
    float speed;                 // largest velocity component, cells per time step
};

// Eight lanes: the copy's one outside particle sends it one at a time. Sixteen:
// one outside particle in each half of the copy sends both halves one at a time.
// With velocities up to 0.06 most steps are clamped and some are not.
const LaneCase LaneCases[] = {
    {8, {0, 0}, 0.05f},
    {16, {0, 8}, 0.06f},
};

TEST_F(ParticleAdvectionTest, LanesGiveTheSameBitsAsOneParticleAtATime)
{
    for (const LaneCase& c : LaneCases) {
        SCOPED_TRACE(testing::Message() << c.block << " lanes");
        std::uint32_t state = 12345;
        const auto next = [&state](float low, float high) {
            state = state * 1664525u + 1013904223u;
            return low + (high - low) * float(state >> 8) / float(1u << 24);
        };
        for (int i = 0; i < FluidFlow::CellCount; ++i)
            grid.velocityField[i] = {next(-c.speed, c.speed), next(-c.speed, c.speed), next(-c.speed, c.speed), 0.0f};
        // Blocks in pairs with the same particles. Every step of at most 4
        // cells stays clear of the walls.
        constexpr std::uint32_t Pairs = 64;
        const std::uint32_t pairSize = 2 * c.block;
        for (std::uint32_t pair = 0; pair < Pairs; ++pair) {
            const std::uint32_t lanes = pairSize * pair, oneByOne = lanes + c.block;
            for (std::uint32_t k = 0; k < c.block; ++k) {
                tracer.positions[lanes + k] = {next(6.0f, 18.0f), next(6.0f, 18.0f), next(6.0f, 18.0f), 0.0f};
                tracer.positions[oneByOne + k] = tracer.positions[lanes + k];
            }
            for (std::uint32_t k : c.outside)
                tracer.positions[oneByOne + k].x = -3.0f;
        }
        tracer.Advance();
        for (std::uint32_t pair = 0; pair < Pairs; ++pair) {
            for (std::uint32_t k = 0; k < c.block; ++k) {
                if (k == c.outside[0] || k == c.outside[1])
                    continue;
                const std::uint32_t lane = pairSize * pair + k, one = lane + c.block;
                for (auto member : {&ParticlePosition::x, &ParticlePosition::y, &ParticlePosition::z}) {
                    ASSERT_EQ(Bits(tracer.positions[lane].*member),
                              Bits(tracer.positions[one].*member)) << "particle " << lane;
                    ASSERT_EQ(Bits(tracer.previousPositions[lane].*member),
                              Bits(tracer.previousPositions[one].*member)) << "particle " << lane;
                }
            }
        }
    }
}

// From a fresh generator: the known draws, x, y and z of particle 0 and then of
// particle 1, wherever the particles were.
TEST_F(ParticleAdvectionTest, ScatterPlacesAndColoursButLeavesPreviousPositions)
{
    constexpr Point Before = {10.5f, 9.5f, 8.5f};
    for (std::uint32_t i : {0u, 1u}) {
        tracer.positions[i] = {Before.x, Before.y, Before.z, 0.0f};
        tracer.previousPositions[i] = {Before.x, Before.y, Before.z, 0.0f};
        tracer.colors[i] = 0;
    }
    random15 = Random15{};
    tracer.Scatter();
    ExpectAt(tracer.positions[0], FirstDraw);
    EXPECT_EQ(tracer.colors[0], FirstDrawColor);
    ExpectAt(tracer.positions[1], SecondDraw);
    EXPECT_EQ(tracer.colors[1], SecondDrawColor);
    ExpectAt(tracer.previousPositions[0], Before);
    ExpectAt(tracer.previousPositions[1], Before);
}

TEST_F(ParticleAdvectionTest, CreateAgainFreesTheOldArraysFirst)
{
    // The sanitize build's leak check sees the first arrays if they are lost.
    ASSERT_TRUE(tracer.Create(grid));
    EXPECT_EQ(tracer.count, ParticleAdvection::ParticleCount);
    FluidFlow neverCreated;
    EXPECT_FALSE(tracer.Create(neverCreated));
    EXPECT_EQ(tracer.count, 0u);
    EXPECT_EQ(tracer.positions, nullptr);
}

TEST_F(ParticleAdvectionTest, ReleaseFreesTheArraysOnceAndKeepsTheCount)
{
    tracer.Release();
    tracer.Release();
    EXPECT_EQ(tracer.positions, nullptr);
    EXPECT_EQ(tracer.previousPositions, nullptr);
    EXPECT_EQ(tracer.colors, nullptr);
    EXPECT_EQ(tracer.count, ParticleAdvection::ParticleCount);
}

// Each of the three allocations of Create failing in turn.
class ParticleAllocationTest : public testing::TestWithParam<int> {};

TEST_P(ParticleAllocationTest, FailedCreateLeavesAnEmptyTracerThatDoesNothing)
{
    FluidFlow grid;
    ASSERT_TRUE(grid.Create());
    ParticleAdvection tracer;
    random15 = Random15{};
    FailAlignedAllocation(GetParam());
    EXPECT_FALSE(tracer.Create(grid));
    FailAlignedAllocation(0);
    EXPECT_EQ(tracer.count, 0u);
    EXPECT_EQ(tracer.positions, nullptr);
    EXPECT_EQ(tracer.previousPositions, nullptr);
    EXPECT_EQ(tracer.colors, nullptr);
    tracer.Scatter();
    tracer.Advance();
    EXPECT_EQ(random15.state, 1u) << "nothing was drawn";
}

INSTANTIATE_TEST_SUITE_P(EachArray, ParticleAllocationTest, testing::Values(1, 2, 3));
// The program's count is a whole number of blocks, but the lanes do not rely on
// it: with a count that leaves a partial last block (of sixteen, eight or
// four), its particles go one at a time, the first of them too, and the
// particles past the count stay where they are.
TEST_F(ParticleAdvectionTest, ACountThatLeavesAPartialBlockAdvancesEveryParticleUpToIt)
{
    for (const std::uint32_t count : {ParticleAdvection::ParticleCount - 5, 37u, 3u}) {
        SCOPED_TRACE(testing::Message() << "count " << count);
        for (int i = 0; i < FluidFlow::CellCount; ++i)
            grid.velocityField[i] = {0.008f, 0.0f, 0.0f, 0.0f};  // a step of exactly 1 in x
        for (std::uint32_t i = 0; i < ParticleAdvection::ParticleCount; ++i)
            tracer.positions[i] = {10.5f, 10.5f, 10.5f, 0.0f};
        tracer.count = count;
        tracer.Advance();
        for (std::uint32_t i = 0; i < ParticleAdvection::ParticleCount; ++i)
            ASSERT_EQ(tracer.positions[i].x, i < count ? 11.5f : 10.5f) << "particle " << i;
    }
}
