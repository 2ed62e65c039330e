// Building the 131 072 streak vertices from the tracers, as every frame does,
// against the floors of that work: writing the same 5.2 MB and nothing else,
// and that write together with reading the 2.3 MB of tracer arrays it is built
// from. Neither the build nor the floors use non-temporal stores (glibc copies
// and fills of these sizes do not either, with its default thresholds).
#include <benchmark/benchmark.h>

#include <cstring>

#include "CpuTime.h"
#include "SceneGeometry.h"
#include "Simulation.h"

namespace {

constexpr int WritesPerBatch = 20;

// One pure write of the streak array, into the array itself.
double WriteFloorSeconds()
{
    return BestCpuSecondsPerCall(WritesPerBatch, [](int round) {
        std::memset(StreakVertices, 0x3f + round, sizeof StreakVertices);
        benchmark::ClobberMemory();
    });
}

// The tracer's three arrays copied into the streak array, the rest of it
// filled: every byte the build reads, read once, and every byte it writes.
double CopyFloorSeconds(const ParticleAdvection& particles)
{
    return BestCpuSecondsPerCall(WritesPerBatch, [&particles](int round) {
        auto* to = reinterpret_cast<unsigned char*>(StreakVertices);
        const std::size_t positionBytes = sizeof(ParticlePosition) * ParticleAdvection::ParticleCount;
        const std::size_t colorBytes = sizeof(std::uint32_t) * ParticleAdvection::ParticleCount;
        std::memcpy(to, particles.positions, positionBytes);
        std::memcpy(to + positionBytes, particles.previousPositions, positionBytes);
        std::memcpy(to + 2 * positionBytes, particles.colors, colorBytes);
        const std::size_t copied = 2 * positionBytes + colorBytes;
        std::memset(to + copied, 0x3f + round, sizeof StreakVertices - copied);
        benchmark::ClobberMemory();
    });
}

StreakBuildWidth WidthOfBytes(std::int64_t bytes)
{
    switch (bytes) {
    case 16: return StreakBuildWidth::Sixteen;
    case 64: return StreakBuildWidth::SixtyFour;
    default: return StreakBuildWidth::Widest;
    }
}

// write_floor_us: one memset of the array; copy_floor_us: the tracer arrays
// copied in and the rest filled; floor_ratio: a build's time over the write
// floor. The argument is the register width in bytes forced on the build (0:
// the widest the CPU runs, as the program does).
void StreakBuild(benchmark::State& state)
{
    if (!UseStreakBuildWidth(WidthOfBytes(state.range(0)))) {
        state.SkipWithError("this CPU has no code path of that width");
        return;
    }
    fluidFlow.Create();
    particleAdvection.Create(fluidFlow);
    fluidFlow.Step();
    particleAdvection.Advance();
    const double floorSeconds = WriteFloorSeconds();
    const double copySeconds = CopyFloorSeconds(particleAdvection);
    for (auto _ : state) {
        BuildStreakVertices(particleAdvection);
        benchmark::DoNotOptimize(StreakVertices);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sizeof StreakVertices);
    state.counters["write_floor_us"] = floorSeconds * 1e6;
    state.counters["copy_floor_us"] = copySeconds * 1e6;
    state.counters["floor_ratio"] = benchmark::Counter(
        floorSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    particleAdvection.Release();
    fluidFlow.Release();
    UseStreakBuildWidth(StreakBuildWidth::Widest);
}

BENCHMARK(StreakBuild)->ArgName("bytes")->Arg(0)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
