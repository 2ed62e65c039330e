// The time step: collision, bounce-back, push, buffer exchange and what it conserves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FlowingGrid.h"
#include "FluidFlow.h"
#include "StepLaneWidth.h"

namespace {

bool Inside(const FluidFlow& flow, int x, int y, int z)
{
    return 0 <= x && x < flow.nx && 0 <= y && y < flow.ny && 0 <= z && z < flow.nz;
}

// Calls body(x, y, z, cellIndex) for every cell.
template <typename Body>
void ForEachCell(const FluidFlow& flow, Body body)
{
    for (int z = 0; z < flow.nz; ++z) {
        for (int y = 0; y < flow.ny; ++y) {
            for (int x = 0; x < flow.nx; ++x) body(x, y, z, flow.CellIndex(x, y, z));
        }
    }
}

// Whether slot d of cell (x, y, z) has a source cell on the grid; the other slots
// (inward slots of face cells) are never pushed into and hold stale copies.
bool SlotIsPushedInto(const FluidFlow& flow, int x, int y, int z, int d)
{
    return Inside(flow, x - LatticeDirections[d][0], y - LatticeDirections[d][1], z - LatticeDirections[d][2]);
}

// The mass of the grid: every population of currentCells that a push delivered.
double Mass(const FluidFlow& flow)
{
    double mass = 0;
    ForEachCell(flow, [&](int x, int y, int z, int i) {
        for (int d = 0; d < LatticeDirectionCount; ++d) {
            if (SlotIsPushedInto(flow, x, y, z, d)) mass += flow.currentCells[i].populations[d];
        }
    });
    return mass;
}

class FlowingGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(flow.Create());
        AddObstaclesAndFlow(flow);
    }

    FluidFlow flow;
};

TEST(FluidStepTest, GridAtRestStaysAtRest)
{
    FluidFlow flow;
    ASSERT_TRUE(flow.Create());
    flow.Step();
    ForEachCell(flow, [&](int x, int y, int z, int i) {
        SCOPED_TRACE(testing::Message() << x << "," << y << "," << z);
        const LatticeCell& cell = flow.currentCells[i];
        for (int d = 0; d < LatticeDirectionCount; ++d) {
            if (cell.kind == Solid) {
                ASSERT_EQ(cell.populations[d], LatticeWeights[d]) << d;
            } else {
                ASSERT_NEAR(cell.populations[d], LatticeWeights[d], 1e-7f) << d;
            }
        }
        if (cell.kind == Solid) {
            ASSERT_EQ(flow.densityField[i], 0.0f);
        } else {
            ASSERT_NEAR(flow.densityField[i], 1.0f, 1e-6f);
        }
        ASSERT_EQ(flow.velocityField[i].x, 0.0f);
        ASSERT_EQ(flow.velocityField[i].y, 0.0f);
        ASSERT_EQ(flow.velocityField[i].z, 0.0f);
    });
}

TEST_F(FlowingGridTest, KindsNeverChangeAndTheBuffersExchange)
{
    std::vector<CellKind> kinds;
    ForEachCell(flow, [&](int, int, int, int i) { kinds.push_back(flow.currentCells[i].kind); });
    for (int step = 0; step < 20; ++step) {
        LatticeCell* const current = flow.currentCells;
        LatticeCell* const next = flow.nextCells;
        flow.Step();
        ASSERT_EQ(flow.currentCells, next);
        ASSERT_EQ(flow.nextCells, current);
    }
    ForEachCell(flow, [&](int, int, int, int i) {
        ASSERT_EQ(flow.currentCells[i].kind, kinds[i]);
        ASSERT_EQ(flow.nextCells[i].kind, kinds[i]);
    });
}

TEST(FluidStepTest, ImposedVelocityAppearsInTheFields)
{
    FluidFlow flow;
    ASSERT_TRUE(flow.Create());
    const LatticeVelocity velocity{0.08f, -0.03f, 0.05f};
    Drive(flow, 7, 9, 11, velocity);
    const int i = flow.CellIndex(7, 9, 11);
    VelocityEntry scratch;
    const float density = FluidFlow::ComputeMoments(flow.currentCells[i], scratch);
    flow.velocityField[i].w = 123.0f;
    flow.Step();
    EXPECT_EQ(flow.densityField[i], density);
    EXPECT_NEAR(flow.velocityField[i].x, velocity.x, 1e-6f);
    EXPECT_NEAR(flow.velocityField[i].y, velocity.y, 1e-6f);
    EXPECT_NEAR(flow.velocityField[i].z, velocity.z, 1e-6f);
    EXPECT_EQ(flow.velocityField[i].w, 123.0f);
}

// A face cell and an obstacle inside the grid bounce back alike.
TEST(FluidStepTest, BounceBackMovesEachPopulationToItsOppositeSlot)
{
    FluidFlow flow;
    ASSERT_TRUE(flow.Create());
    MakeSolid(flow, 9, 9, 9);
    for (const int i : {flow.CellIndex(9, 9, 9), flow.CellIndex(0, 5, 7)}) {
        for (int d = 0; d < LatticeDirectionCount; ++d) flow.currentCells[i].populations[d] = 0.01f * float(d + 1);
    }
    flow.Step();
    // The collided cells stay in the buffer that was current during the step.
    for (const int i : {flow.CellIndex(9, 9, 9), flow.CellIndex(0, 5, 7)}) {
        for (int d = 0; d < LatticeDirectionCount; ++d) {
            EXPECT_EQ(flow.nextCells[i].populations[d], 0.01f * float(OppositeDirection[d] + 1)) << i << " " << d;
        }
        EXPECT_EQ(flow.densityField[i], 0.0f);
    }
}

TEST(FluidStepTest, BouncedPopulationIsBackTwoStepsLater)
{
    for (const int d : {1, 4, 8, 13, 19, 26}) {
        SCOPED_TRACE(testing::Message() << "direction " << d);
        FluidFlow flow;
        ASSERT_TRUE(flow.Create());
        const int fx = 10, fy = 11, fz = 12;
        MakeSolid(flow, fx + LatticeDirections[d][0], fy + LatticeDirections[d][1], fz + LatticeDirections[d][2]);
        Drive(flow, fx, fy, fz, {0.1f * float(LatticeDirections[d][0]) + 0.02f, 0.05f, -0.04f});
        const int fluid = flow.CellIndex(fx, fy, fz);
        const int solid = flow.CellIndex(fx + LatticeDirections[d][0], fy + LatticeDirections[d][1],
                                         fz + LatticeDirections[d][2]);
        flow.Step();
        const float pushed = flow.nextCells[fluid].populations[d];
        ASSERT_EQ(flow.currentCells[solid].populations[d], pushed);
        flow.Step();
        EXPECT_EQ(flow.currentCells[fluid].populations[OppositeDirection[d]], pushed);
    }
}

// Every slot with a source on the grid is overwritten; inward slots of face cells
// keep what they held, and pushes off the grid land nowhere (the sanitize build
// would see a write outside the buffer).
TEST_F(FlowingGridTest, OnlySlotsWithASourceOnTheGridAreWritten)
{
    flow.Step();
    constexpr float untouched = -7.0f;
    for (int i = 0; i < FluidFlow::CellCount; ++i) {
        std::fill(std::begin(flow.nextCells[i].populations), std::end(flow.nextCells[i].populations), untouched);
    }
    flow.Step();
    int keptSlots = 0;
    ForEachCell(flow, [&](int x, int y, int z, int i) {
        for (int d = 0; d < LatticeDirectionCount; ++d) {
            const bool written = flow.currentCells[i].populations[d] != untouched;
            ASSERT_EQ(written, SlotIsPushedInto(flow, x, y, z, d)) << x << "," << y << "," << z << " slot " << d;
            keptSlots += written ? 0 : 1;
        }
    });
    // 6 faces x 576 cells x 9 inward slots, less what edges and corners share.
    EXPECT_EQ(keptSlots, 6 * 22 * 22 * 9 + 12 * 22 * 15 + 8 * 19);
    EXPECT_EQ(flow.currentCells[flow.CellIndex(0, 7, 7)].populations[1], untouched);
}

// The float weights sum to 1 + 2^-27, so a fluid cell's collision may add about
// 7e-9 of its mass even when exactly rounded, plus a few float roundings of its
// density: the bound is per fluid cell and per step, not a total.
TEST_F(FlowingGridTest, MassIsConservedOnTheClosedGrid)
{
    int fluidCells = 0;
    ForEachCell(flow, [&](int, int, int, int i) { fluidCells += flow.currentCells[i].kind == Fluid ? 1 : 0; });
    const double perStepBound = fluidCells * 1e-7;
    const double initial = Mass(flow);
    double previous = initial;
    for (int step = 0; step < 300; ++step) {
        flow.Step();
        const double mass = Mass(flow);
        ASSERT_NEAR(mass, previous, perStepBound) << "step " << step;
        previous = mass;
    }
    EXPECT_NEAR(previous, initial, 300 * perStepBound);
}

// The step as written in the textbook: collide every cell, then push every cell.
struct TwoPassGrid {
    explicit TwoPassGrid(const FluidFlow& flow)
        : nx(flow.nx), ny(flow.ny), nz(flow.nz),
          current(flow.currentCells, flow.currentCells + FluidFlow::CellCount),
          next(flow.nextCells, flow.nextCells + FluidFlow::CellCount),
          density(FluidFlow::CellCount), velocity(FluidFlow::CellCount)
    {
    }

    void Step()
    {
        for (int i = 0; i < FluidFlow::CellCount; ++i) {
            LatticeCell& cell = current[i];
            if (cell.kind == Solid) {
                const LatticeCell before = cell;
                for (int d = 0; d < LatticeDirectionCount; ++d) cell.populations[d] = before.populations[OppositeDirection[d]];
                density[i] = 0;
                velocity[i] = {0, 0, 0, 0};
                continue;
            }
            float rho = 0, mx = 0, my = 0, mz = 0;
            for (int d = 0; d < LatticeDirectionCount; ++d) {
                rho += cell.populations[d];
                mx += cell.populations[d] * LatticeDirections[d][0];
                my += cell.populations[d] * LatticeDirections[d][1];
                mz += cell.populations[d] * LatticeDirections[d][2];
            }
            const float ux = mx / rho, uy = my / rho, uz = mz / rho;
            for (int d = 0; d < LatticeDirectionCount; ++d) {
                const float eu = LatticeDirections[d][0] * ux + LatticeDirections[d][1] * uy + LatticeDirections[d][2] * uz;
                const float uu = ux * ux + uy * uy + uz * uz;
                cell.populations[d] = LatticeWeights[d] * rho * (1 + 3 * eu + 4.5f * eu * eu - 1.5f * uu);
            }
            density[i] = rho;
            velocity[i] = {ux, uy, uz, 0};
        }
        for (int z = 0; z < nz; ++z) {
            for (int y = 0; y < ny; ++y) {
                for (int x = 0; x < nx; ++x) {
                    for (int d = 0; d < LatticeDirectionCount; ++d) {
                        const int tx = x + LatticeDirections[d][0];
                        const int ty = y + LatticeDirections[d][1];
                        const int tz = z + LatticeDirections[d][2];
                        if (tx < 0 || tx >= nx || ty < 0 || ty >= ny || tz < 0 || tz >= nz) continue;
                        next[tx + nx * (ty + ny * tz)].populations[d] = current[x + nx * (y + ny * z)].populations[d];
                    }
                }
            }
        }
        std::swap(current, next);
    }

    int nx, ny, nz;
    std::vector<LatticeCell> current, next;
    std::vector<float> density;
    std::vector<VelocityEntry> velocity;
};

// The largest difference between the grid and the reference, and where it is.
struct Difference {
    float value = 0;
    std::string where;

    void Take(float a, float b, const char* what, int cell, int slot = -1)
    {
        const float difference = std::fabs(a - b);
        if (!(difference <= value)) {
            value = difference;
            where = std::string(what) + " of cell " + std::to_string(cell) + (slot >= 0 ? " slot " + std::to_string(slot) : "");
        }
    }
};

Difference LargestDifference(const FluidFlow& flow, const TwoPassGrid& reference)
{
    Difference largest;
    for (int i = 0; i < FluidFlow::CellCount; ++i) {
        for (int d = 0; d < LatticeDirectionCount; ++d) {
            largest.Take(flow.currentCells[i].populations[d], reference.current[i].populations[d], "currentCells", i, d);
            largest.Take(flow.nextCells[i].populations[d], reference.next[i].populations[d], "nextCells", i, d);
        }
        largest.Take(flow.densityField[i], reference.density[i], "density", i);
        largest.Take(flow.velocityField[i].x, reference.velocity[i].x, "velocity x", i);
        largest.Take(flow.velocityField[i].y, reference.velocity[i].y, "velocity y", i);
        largest.Take(flow.velocityField[i].z, reference.velocity[i].z, "velocity z", i);
    }
    return largest;
}

// Different summation orders round differently; 2e-6 is about 30 float roundings
// of the largest population (0.3) and of a velocity.
TEST_F(FlowingGridTest, FusedStepMatchesCollideThenPush)
{
    TwoPassGrid reference(flow);
    float largestSpeed = 0;
    for (int step = 0; step < 100; ++step) {
        flow.Step();
        reference.Step();
        const Difference difference = LargestDifference(flow, reference);
        ASSERT_LE(difference.value, 2e-6f) << "step " << step << ", " << difference.where;
        for (int i = 0; i < FluidFlow::CellCount; ++i) {
            largestSpeed = std::max(largestSpeed, std::fabs(flow.velocityField[i].x));
        }
    }
    // The comparison means something only while the fluid still moves.
    EXPECT_GT(largestSpeed, 0.01f);
}

void CopyBuffers(const FluidFlow& from, FluidFlow& to)
{
    std::memcpy(to.currentCells, from.currentCells, FluidFlow::CellCount * sizeof(LatticeCell));
    std::memcpy(to.nextCells, from.nextCells, FluidFlow::CellCount * sizeof(LatticeCell));
}

// Every vector width of the step and the per-cell operations share one
// summation order, so they agree bit for bit. Each width the CPU runs is forced
// in turn; the per-cell operations have one width of their own, so a width that
// sums in another order differs from them.
TEST_F(FlowingGridTest, StepAtEachWidthEqualsCollideAndStreamCellPerCell)
{
    struct WidestAgain {
        ~WidestAgain() { UseStepLaneWidth(StepLaneWidth::Widest); }
    } widestAgain;
    FluidFlow perCell;
    ASSERT_TRUE(perCell.Create());
    CopyBuffers(flow, perCell);
    for (int step = 0; step < 50; ++step) {
        ForEachCell(perCell, [&](int x, int y, int z, int i) {
            perCell.densityField[i] = perCell.Collide(perCell.currentCells[i], perCell.velocityField[i]);
            perCell.StreamCell(x, y, z);
        });
        std::swap(perCell.currentCells, perCell.nextCells);
    }
    int widthsRun = 0;
    constexpr std::pair<StepLaneWidth, int> widths[] = {
        {StepLaneWidth::Four, 4}, {StepLaneWidth::Eight, 8}, {StepLaneWidth::Sixteen, 16}};
    for (const auto& [width, lanes] : widths) {
        SCOPED_TRACE(testing::Message() << lanes << " lanes a vector");
        if (!UseStepLaneWidth(width)) continue;
        ++widthsRun;
        FluidFlow stepped;
        ASSERT_TRUE(stepped.Create());
        CopyBuffers(flow, stepped);
        for (int step = 0; step < 50; ++step) stepped.Step();
        ForEachCell(stepped, [&](int x, int y, int z, int i) {
            SCOPED_TRACE(testing::Message() << x << "," << y << "," << z);
            ASSERT_EQ(std::memcmp(&stepped.currentCells[i], &perCell.currentCells[i], sizeof(LatticeCell)), 0);
            ASSERT_EQ(std::memcmp(&stepped.nextCells[i], &perCell.nextCells[i], sizeof(LatticeCell)), 0);
            ASSERT_EQ(stepped.densityField[i], perCell.densityField[i]);
            ASSERT_EQ(stepped.velocityField[i].x, perCell.velocityField[i].x);
            ASSERT_EQ(stepped.velocityField[i].y, perCell.velocityField[i].y);
            ASSERT_EQ(stepped.velocityField[i].z, perCell.velocityField[i].z);
        });
    }
    // Every build has code for at least one width beside the per-cell one.
    EXPECT_GE(widthsRun, 1);
}

}  // namespace
