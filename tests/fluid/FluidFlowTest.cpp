// The grid's lifecycle and its single-cell operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "FailingAllocation.h"
#include "FlowingGrid.h"
#include "FluidFlow.h"

namespace {

// A face cell has at least one coordinate at 0 or at the last index of its axis.
bool IsFaceCell(const FluidFlow& flow, int x, int y, int z)
{
    return x == 0 || y == 0 || z == 0 || x == flow.nx - 1 || y == flow.ny - 1 || z == flow.nz - 1;
}

bool IsAtRest(const LatticeCell& cell)
{
    // Exact float comparison: at rest means each population equals its weight bit for bit.
    for (int i = 0; i < LatticeDirectionCount; ++i) {
        if (cell.populations[i] != LatticeWeights[i]) return false;
    }
    return true;
}

TEST(FluidFlowTest, CreateGivesClosedTankAtRestInAlignedArrays)
{
    FluidFlow flow;
    ASSERT_TRUE(flow.Create());
    EXPECT_EQ(flow.nx, 24);
    EXPECT_EQ(flow.ny, 24);
    EXPECT_EQ(flow.nz, 24);
    // All four arrays must be 16-byte aligned.
    for (const void* array : {static_cast<const void*>(flow.currentCells), static_cast<const void*>(flow.nextCells),
                              static_cast<const void*>(flow.densityField), static_cast<const void*>(flow.velocityField)}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array) % 16, 0u);
    }
    int solid = 0;
    int fluid = 0;
    for (int z = 0; z < flow.nz; ++z) {
        for (int y = 0; y < flow.ny; ++y) {
            for (int x = 0; x < flow.nx; ++x) {
                const int i = flow.CellIndex(x, y, z);
                for (const LatticeCell* cells : {flow.currentCells, flow.nextCells}) {
                    EXPECT_TRUE(IsAtRest(cells[i])) << x << "," << y << "," << z;
                    EXPECT_EQ(cells[i].kind, IsFaceCell(flow, x, y, z) ? Solid : Fluid);
                }
                (flow.currentCells[i].kind == Solid ? solid : fluid) += 1;
            }
        }
    }
    // 24³ = 13824 cells; the interior is 22³ = 10648 fluid cells, leaving 13824 − 10648 = 3176
    // solid face cells.
    EXPECT_EQ(solid, 3176);
    EXPECT_EQ(fluid, 10648);
    EXPECT_EQ(flow.currentCells[flow.CellIndex(0, 0, 0)].kind, Solid);
    EXPECT_EQ(flow.currentCells[flow.CellIndex(23, 5, 5)].kind, Solid);
    EXPECT_EQ(flow.currentCells[flow.CellIndex(1, 1, 1)].kind, Fluid);
    EXPECT_EQ(flow.currentCells[flow.CellIndex(22, 22, 22)].kind, Fluid);
}

TEST(FluidFlowTest, CellIndexRunsXFastest)
{
    FluidFlow flow;
    ASSERT_TRUE(flow.Create());
    struct Case { int x, y, z, index; };
    // The index is x + 24·(y + 24·z); for (23, 23, 23) that is 23 + 552 + 13248 = 13823, the last
    // cell.
    for (const Case& c : {Case{1, 0, 0, 1}, Case{0, 1, 0, 24}, Case{0, 0, 1, 576}, Case{23, 23, 23, 13823}}) {
        EXPECT_EQ(flow.CellIndex(c.x, c.y, c.z), c.index);
    }
}

TEST(FluidFlowTest, ComputeMomentsOfRestAndOfEmptyCell)
{
    LatticeCell cell{};
    FluidFlow::SetCell(cell, Fluid);
    VelocityEntry velocity{9, 9, 9, 42};
    // The sum of the float weights is not exactly 1, hence the tolerance on the density.
    EXPECT_NEAR(FluidFlow::ComputeMoments(cell, velocity), 1.0f, 1e-6f);
    // Opposite populations are equal, so the momentum cancels exactly.
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    // ComputeMoments writes only x, y and z; w keeps the 42 it held.
    EXPECT_EQ(velocity.w, 42.0f);

    // A cell without mass has no velocity; it must not become a NaN that the
    // tracer would then follow.
    LatticeCell empty{};
    empty.kind = Fluid;
    velocity = {9, 9, 9, 42};
    // All-zero populations give density 0, and velocity is set to zero rather than computed as
    // 0/0.
    EXPECT_EQ(FluidFlow::ComputeMoments(empty, velocity), 0.0f);
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    EXPECT_EQ(velocity.w, 42.0f);
}

TEST(FluidFlowTest, SetCellDiscardsWhatTheCellHeld)
{
    LatticeCell cell;
    // SetCell overwrites every population with the rest weights, whatever the cell held and
    // whatever kind it is given.
    for (float& f : cell.populations) f = -3.5f;
    FluidFlow::SetCell(cell, Solid);
    EXPECT_EQ(cell.kind, Solid);
    EXPECT_TRUE(IsAtRest(cell));
    FluidFlow::SetCell(cell, Fluid);
    EXPECT_EQ(cell.kind, Fluid);
    EXPECT_TRUE(IsAtRest(cell));
}

TEST(FluidFlowTest, ImposedVelocityRoundTripsThroughComputeMoments)
{
    struct Case { float density; LatticeVelocity velocity; CellKind kind; };
    const Case cases[] = {
        {1.0f,  { 0.0f,   0.0f,  0.0f}, Fluid},
        {1.7f,  { 0.0f,   0.0f,  0.0f}, Fluid},
        {1.0f,  { 0.1f,   0.0f,  0.0f}, Fluid},
        {0.8f,  {-0.05f,  0.2f,  0.07f}, Fluid},
        {1.2f,  { 0.15f, -0.1f, -0.12f}, Solid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "density " << c.density << " velocity " << c.velocity.x << ","
                                        << c.velocity.y << "," << c.velocity.z);
        LatticeCell cell;
        FluidFlow::SetCell(cell, c.kind);
        // Scaling the rest populations gives a cell at rest with this density before the velocity
        // is imposed.
        for (float& f : cell.populations) f *= c.density;
        FluidFlow::ImposeVelocity(cell, c.velocity);
        // ImposeVelocity keeps the kind, including Solid in the last case.
        EXPECT_EQ(cell.kind, c.kind);
        // With zero velocity, the populations must stay the scaled weights within a few ulps.
        if (c.velocity.x == 0 && c.velocity.y == 0 && c.velocity.z == 0) {
            for (int i = 0; i < LatticeDirectionCount; ++i) {
                EXPECT_FLOAT_EQ(cell.populations[i], LatticeWeights[i] * c.density) << i;
            }
        }
        VelocityEntry velocity;
        // The density tolerance grows with the density; the velocity tolerance is absolute.
        EXPECT_NEAR(FluidFlow::ComputeMoments(cell, velocity), c.density, 1e-6f * c.density);
        EXPECT_NEAR(velocity.x, c.velocity.x, 1e-6f);
        EXPECT_NEAR(velocity.y, c.velocity.y, 1e-6f);
        EXPECT_NEAR(velocity.z, c.velocity.z, 1e-6f);
    }
}

TEST(FluidFlowTest, ResetRestoresTheTankAndLeavesTheFields)
{
    FluidFlow flow;
    ASSERT_TRUE(flow.Create());
    AddObstaclesAndFlow(flow);
    // Three steps with obstacles and a jet leave non-rest values in the fields, so an unchanged
    // field is a meaningful check.
    for (int step = 0; step < 3; ++step) flow.Step();
    const std::vector<float> density(flow.densityField, flow.densityField + FluidFlow::CellCount);
    const std::vector<VelocityEntry> velocity(flow.velocityField, flow.velocityField + FluidFlow::CellCount);

    flow.Reset();
    for (int z = 0; z < flow.nz; ++z) {
        for (int y = 0; y < flow.ny; ++y) {
            for (int x = 0; x < flow.nx; ++x) {
                const int i = flow.CellIndex(x, y, z);
                for (const LatticeCell* cells : {flow.currentCells, flow.nextCells}) {
                    EXPECT_TRUE(IsAtRest(cells[i]));
                    EXPECT_EQ(cells[i].kind, IsFaceCell(flow, x, y, z) ? Solid : Fluid);
                }
                // The density and velocity fields must hold exactly what the last Step wrote;
                // Reset restores only the two cell buffers.
                EXPECT_EQ(flow.densityField[i], density[i]);
                EXPECT_EQ(flow.velocityField[i].x, velocity[i].x);
                EXPECT_EQ(flow.velocityField[i].y, velocity[i].y);
                EXPECT_EQ(flow.velocityField[i].z, velocity[i].z);
            }
        }
    }
}

TEST(FluidFlowTest, ReleaseFreesOnceAndKeepsTheDimensions)
{
    FluidFlow never;
    never.Release();  // frees nothing: the sanitize build sees a bad free

    FluidFlow flow;
    ASSERT_TRUE(flow.Create());
    flow.Release();
    // A second Release on a released grid must do nothing and keep the pointers null.
    flow.Release();
    EXPECT_EQ(flow.currentCells, nullptr);
    EXPECT_EQ(flow.nextCells, nullptr);
    EXPECT_EQ(flow.densityField, nullptr);
    EXPECT_EQ(flow.velocityField, nullptr);
    // Release keeps the dimensions at 24, whereas a failed Create leaves them at 0.
    EXPECT_EQ(flow.nx, 24);
    EXPECT_EQ(flow.ny, 24);
    EXPECT_EQ(flow.nz, 24);
}

// Whichever of the four allocations fails, the grid is left empty, frees what it
// had (the sanitize build's leak check sees it), and the frame loop's calls on it
// do nothing.
TEST(FluidFlowTest, FailedAllocationLeavesAnEmptyGrid)
{
    // failing takes each of Create's four aligned allocations in turn, counted from the
    // FailAlignedAllocation call.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(testing::Message() << "allocation " << failing << " fails");
        FluidFlow flow;
        FailAlignedAllocation(failing);
        const bool created = flow.Create();
        // The counter is reset right after Create, so later allocations, including the retry
        // below, succeed.
        FailAlignedAllocation(0);
        EXPECT_FALSE(created);
        EXPECT_EQ(flow.nx, 0);
        EXPECT_EQ(flow.ny, 0);
        EXPECT_EQ(flow.nz, 0);
        EXPECT_EQ(flow.currentCells, nullptr);
        EXPECT_EQ(flow.nextCells, nullptr);
        EXPECT_EQ(flow.densityField, nullptr);
        EXPECT_EQ(flow.velocityField, nullptr);
        // Each call runs on a grid with null arrays and zero dimensions.
        flow.Step();
        flow.Reset();
        flow.Release();

        // The same object can be created after a failed Create and gets the full 24-cell size.
        EXPECT_TRUE(flow.Create());
        EXPECT_EQ(flow.nx, 24);
    }
}

}  // namespace
