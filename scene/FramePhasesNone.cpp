// The desktop's frame phases: not timed (tankflow-bench times the phases
// itself, and the program reads no clock).
#include "FramePhases.h"

void BeginFramePhase(FramePhase)
{
}

void EndFramePhase(FramePhase)
{
}
