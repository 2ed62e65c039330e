// The frame loop of tankflow-sim, with the time spent in each step.
#include "SimRun.h"

#include <chrono>

#include "FlowMeasures.h"
#include "KeyboardFeatures.h"
#include "Simulation.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

}  // namespace

bool CreateSimulation(std::string& error)
{
    // The tracers are created only if the grid was created, since they are created from it. On any
    // failure both are released.
    if (fluidFlow.Create() && particleAdvection.Create(fluidFlow))
        return true;
    ReleaseSimulation();
    error = "not enough memory for the grid and the tracers";
    return false;
}

void ReleaseSimulation()
{
    particleAdvection.Release();
    fluidFlow.Release();
}

// Per frame, keys are pressed before the features are applied. Only Step and Advance are timed,
// not the key handling or the non-finite count.
RunTotals RunFrames(const KeyScript& keys, int frameCount, FrameObserver* observer)
{
    RunTotals totals;
    for (int frame = 0; frame < frameCount; ++frame) {
        keys.PressKeysOf(frame);
        ApplyKeyboardFeatures();
        const Clock::time_point start = Clock::now();
        fluidFlow.Step();
        const Clock::time_point stepped = Clock::now();
        particleAdvection.Advance();
        const Clock::time_point advanced = Clock::now();
        totals.latticeSeconds += Seconds(stepped - start);
        totals.tracerSeconds += Seconds(advanced - stepped);
        // framesDone is set before the check, so a frame that turns non-finite is counted and the
        // outputs hold it.
        totals.framesDone = frame + 1;

        totals.nonFiniteCount = CountNonFinite(fluidFlow, particleAdvection);
        if (totals.nonFiniteCount != 0) {
            totals.firstNonFiniteFrame = frame;
            break;
        }
        // On a non-finite frame the loop breaks before this line, so the observer is not called
        // for that frame.
        if (observer != nullptr && !observer->AfterFrame(totals))
            break;
    }
    // This runs after every way out of the loop, so no key stays down.
    ReleaseFeatureKeys();
    return totals;
}
