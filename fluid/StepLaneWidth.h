// The vector widths the lattice step is built for. A step runs the widest one
// the CPU has; every width gives the same bits, and tests and benchmarks force
// each in turn to show it.
#pragma once

enum class StepLaneWidth {
    Widest,   // the widest this CPU runs: the default
    Four,     // SSE on x86
    Eight,    // AVX2
    Sixteen,  // AVX-512 on x86; the portable code elsewhere
};

// Makes every later FluidFlow::Step use `width`. Returns false, and changes
// nothing, when this build or CPU has no code for it. Not for use while a step
// runs on another thread.
bool UseStepLaneWidth(StepLaneWidth width);
