// Building the 131 072 streak vertices from the tracers, as every frame does,
// against the floor of that work: writing the same 5.2 MB and nothing else.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>

#include "SceneGeometry.h"
#include "Simulation.h"

namespace {

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// CPU seconds of one pure write of the streak array, into the array itself, the
// best of several batches.
double WriteFloorSeconds()
{
    constexpr int writesPerBatch = 20;
    double best = 1e9;
    for (int batch = 0; batch < 10; ++batch) {
        const double start = ThreadSeconds();
        for (int write = 0; write < writesPerBatch; ++write) {
            std::memset(StreakVertices, 0x3f + write, sizeof StreakVertices);
            benchmark::ClobberMemory();
        }
        best = std::min(best, (ThreadSeconds() - start) / writesPerBatch);
    }
    return best;
}

// write_floor_us: one memset of the array; floor_ratio: a build's time over it.
void StreakBuild(benchmark::State& state)
{
    fluidFlow.Create();
    particleAdvection.Create(fluidFlow);
    fluidFlow.Step();
    particleAdvection.Advance();
    const double floorSeconds = WriteFloorSeconds();
    for (auto _ : state) {
        BuildStreakVertices(particleAdvection);
        benchmark::DoNotOptimize(StreakVertices);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sizeof StreakVertices);
    state.counters["write_floor_us"] = floorSeconds * 1e6;
    state.counters["floor_ratio"] = benchmark::Counter(
        floorSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    particleAdvection.Release();
    fluidFlow.Release();
}

BENCHMARK(StreakBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
