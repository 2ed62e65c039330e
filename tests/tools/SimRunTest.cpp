// Tests of tankflow-sim's run loop and measures: a value turning non-finite stops
// the run in its frame, the mass is the one the lattice step keeps, the summary
// reports the figures it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FlowMeasures.h"
#include "FreshFeatures.h"
#include "KeyStateSeam.h"
#include "SimRun.h"
#include "SimSummary.h"
#include "Simulation.h"

namespace {

class SimRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetToFreshProcess();
        std::string error;
        ASSERT_TRUE(CreateSimulation(error)) << error;
    }
    void TearDown() override { ReleaseSimulation(); }

    static KeyScript Keys(const char* text, int frames)
    {
        KeyScript keys;
        std::string error;
        EXPECT_TRUE(keys.Parse(text, frames, error)) << error;
        return keys;
    }
};

// Puts a NaN into one fluid cell's populations after a given number of frames.
class Poisoner : public FrameObserver {
public:
    explicit Poisoner(int afterFrames) : afterFrames(afterFrames) {}
    bool AfterFrame(const RunTotals& totals) override
    {
        ++calls;
        if (totals.framesDone == afterFrames)
            fluidFlow.currentCells[fluidFlow.CellIndex(7, 8, 9)].populations[3] = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    int afterFrames;
    int calls = 0;
};

TEST_F(SimRunTest, StopsInTheFirstFrameThatTurnsNonFinite)
{
    Poisoner poisoner(5);
    const RunTotals totals = RunFrames(Keys("X@0,C@7", 40), 40, &poisoner);
    EXPECT_EQ(totals.firstNonFiniteFrame, 5);
    EXPECT_EQ(totals.framesDone, 6);
    EXPECT_EQ(poisoner.calls, 5);
    EXPECT_GE(totals.nonFiniteCount, 4u);  // the cell's density and velocity
    EXPECT_EQ(totals.nonFiniteCount, CountNonFinite(fluidFlow, particleAdvection));
    EXPECT_EQ(GetKeyState(0x58) & 0x80, 0) << "keys stay down after the run";
}

TEST_F(SimRunTest, FiniteRunDoesEveryFrame)
{
    Poisoner never(-1);
    const RunTotals totals = RunFrames(Keys("X@0,B@3,Z@12", 30), 30, &never);
    EXPECT_EQ(totals.firstNonFiniteFrame, -1);
    EXPECT_EQ(totals.framesDone, 30);
    EXPECT_EQ(never.calls, 30);
    EXPECT_EQ(totals.nonFiniteCount, 0u);
    EXPECT_GT(totals.latticeSeconds, 0);
    EXPECT_GT(totals.tracerSeconds, 0);
    EXPECT_TRUE(inflowEnabled && sphereEnabled);
}

// Stopped by its observer, the run ends after that frame.
TEST_F(SimRunTest, ObserverStopsTheRun)
{
    struct Stopper : FrameObserver {
        bool AfterFrame(const RunTotals& totals) override { return totals.framesDone < 3; }
    } stopper;
    EXPECT_EQ(RunFrames(KeyScript{}, 10, &stopper).framesDone, 3);
}

// At rest every slot holds its weight; the slots that a push fills number
// (24 - |ex|)(24 - |ey|)(24 - |ez|) per direction.
TEST_F(SimRunTest, MassIsTheSumOfDeliveredSlots)
{
    double expected = 0;
    for (int d = 0; d < LatticeDirectionCount; ++d) {
        double slots = 1;
        for (int a = 0; a < 3; ++a) slots *= 24 - std::abs(LatticeDirections[d][a]);
        expected += slots * LatticeWeights[d];
    }
    EXPECT_NEAR(LatticeMass(fluidFlow), expected, 1e-9 * expected);

    // With the inflow switched off again the closed grid keeps this mass, though
    // the flow goes on and face cells keep stale copies.
    RunFrames(Keys("X@0,V@2,X@20", 21), 21, nullptr);
    const double before = LatticeMass(fluidFlow);
    RunFrames(KeyScript{}, 60, nullptr);
    EXPECT_NEAR(LatticeMass(fluidFlow), before, 60 * 10648 * 1e-7);
    EXPECT_GT(LargestSpeed(fluidFlow), 1e-4f);
}

TEST(SimSummaryTest, ReportsTheFiguresItIsGiven)
{
    SimSummary summary;
    summary.totals.framesDone = 1000;
    summary.totals.latticeSeconds = 0.5;  // 0.5 ms a step: 27.648 MLUPS on 13 824 cells
    summary.totals.tracerSeconds = 1.0;   // 1 ms a step: 15.26 ns per particle
    summary.cellCount = 13824;
    summary.particleCount = 65536;
    summary.initialMass = 1000;
    summary.finalMass = 1000.5;
    summary.largestSpeed = 0.25f;
    summary.nonFiniteCount = 7;
    EXPECT_EQ(FormatSummary(summary),
              "frames         1000\n"
              "lattice step   27.65 MLUPS (0.500 ms a step)\n"
              "tracer step    15.26 ns per particle (1.000 ms a step)\n"
              "mass           1000.5000, drift +5.000e-04 of the mass after creation\n"
              "largest speed  0.25 cells per step\n"
              "non-finite     7 values\n");
}

}  // namespace
