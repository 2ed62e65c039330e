// Building the 131 072 streak vertices from the tracers, as every frame does.
#include <benchmark/benchmark.h>

#include "SceneGeometry.h"
#include "Simulation.h"

namespace {

void StreakBuild(benchmark::State& state)
{
    fluidFlow.Create();
    particleAdvection.Create(fluidFlow);
    for (auto _ : state) {
        BuildStreakVertices(particleAdvection);
        benchmark::DoNotOptimize(StreakVertices);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sizeof StreakVertices);
    particleAdvection.Release();
    fluidFlow.Release();
}

BENCHMARK(StreakBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
