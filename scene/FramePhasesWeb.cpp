// The page's frame phases: each phase's milliseconds added up since start, and
// the frames, in one exported table that the page reads between frames
// (tankflow_frame_phases: frames, then one total a phase in FramePhase's order).
#include "FramePhases.h"

#include <emscripten.h>

#include <cstddef>

namespace {

constexpr std::size_t PhaseCount = static_cast<std::size_t>(FramePhase::Count);

struct PhaseClock {
    double totals[1 + PhaseCount] = {};  // frames, then milliseconds a phase
    double started[PhaseCount] = {};     // emscripten_get_now at the phase's begin
};

PhaseClock phaseClock;

}  // namespace

void BeginFramePhase(FramePhase phase)
{
    phaseClock.started[static_cast<std::size_t>(phase)] = emscripten_get_now();
}

void EndFramePhase(FramePhase phase)
{
    const auto index = static_cast<std::size_t>(phase);
    phaseClock.totals[1 + index] += emscripten_get_now() - phaseClock.started[index];
    if (phase == FramePhase::Frame)
        phaseClock.totals[0] += 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE const double* tankflow_frame_phases()
{
    return phaseClock.totals;
}
