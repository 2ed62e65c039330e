// The program's simulation, frame by frame, without a window: the process's grid
// and tracer of Simulation.h, created as the program creates them, and each frame
// what the demo's frame does to them: the script's keys go into the key-state
// table, then the keyboard features, one lattice step and one tracer step.
#pragma once

#include <cstddef>
#include <string>

#include "KeyScript.h"

struct RunTotals {
    int framesDone = 0;
    double latticeSeconds = 0;  // in fluidFlow.Step
    double tracerSeconds = 0;   // in particleAdvection.Advance
    int firstNonFiniteFrame = -1;  // -1: every value stayed finite
    std::size_t nonFiniteCount = 0;  // in that frame
};

class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    // After each frame whose values are all finite; false stops the run.
    virtual bool AfterFrame(const RunTotals& totals) = 0;
};

// fluidFlow.Create, then particleAdvection.Create with the grid. On an allocation
// failure both are released again and the result is false.
bool CreateSimulation(std::string& error);
void ReleaseSimulation();

// Runs up to frameCount frames of the created simulation. It stops after the first
// frame that leaves a value non-finite, or when the observer says so. Every key is
// up again at the end.
RunTotals RunFrames(const KeyScript& keys, int frameCount, FrameObserver* observer);
