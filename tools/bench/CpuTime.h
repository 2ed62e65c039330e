// CPU time for the benchmarks' own counters: the seconds of a clock, and the
// best time of one call of some work over several batches.
#pragma once

#include <time.h>

#include <algorithm>

// Seconds of `clock`. WebAssembly has no CPU clocks: there the wall clock stands in.
inline double ClockSeconds(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The calling thread's CPU seconds per call of work(round), round 0 … callsPerBatch − 1,
// the best of ten batches: CPU time, like the benchmarks' own, so that other
// processes on the machine do not skew it.
template <typename Work>
double BestCpuSecondsPerCall(int callsPerBatch, Work work)
{
    double best = 1e9;
    for (int batch = 0; batch < 10; ++batch) {
        const double start = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int round = 0; round < callsPerBatch; ++round)
            work(round);
        best = std::min(best, (ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - start) / callsPerBatch);
    }
    return best;
}
