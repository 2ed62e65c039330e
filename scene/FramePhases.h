// The frame's phases, timed where a host can read them: the web build adds up
// each phase's milliseconds and the frames for the page (a benchmark reads
// them between frames); the desktop build's marks do nothing.
#pragma once

enum class FramePhase {
    LatticeStep,  // fluidFlow.Step
    Tracer,       // particleAdvection.Advance
    StreakBuild,  // BuildStreakVertices
    Frame,        // Game::Frame whole: the above, and every device call of the frame
    Count
};

void BeginFramePhase(FramePhase phase);
void EndFramePhase(FramePhase phase);
