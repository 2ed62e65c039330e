// One tracer step of all 65 536 particles, in nanoseconds per particle, on the
// demo's flow: the inflow and all three obstacles switched on by their keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "KeyStateSeam.h"
#include "KeyboardFeatures.h"
#include "Simulation.h"

namespace {

constexpr int SettlingFrames = 200;  // lets the inflow set the tank in motion

void BM_ParticleAdvance(benchmark::State& state)
{
    fluidFlow.Create();
    particleAdvection.Create(fluidFlow);
    for (const FeatureKey& key : FeatureKeyCodes)
        SetKeyStateDown(key.virtualKey, key.bit != ResetKeyBit);
    for (int frame = 0; frame < SettlingFrames; ++frame) {
        ApplyKeyboardFeatures();
        fluidFlow.Step();
        particleAdvection.Advance();
    }

    // Only Advance is timed; the frame's other work runs between the timings.
    double totalSeconds = 0.0;
    double bestSeconds = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        ApplyKeyboardFeatures();
        fluidFlow.Step();
        const auto start = std::chrono::steady_clock::now();
        particleAdvection.Advance();
        benchmark::ClobberMemory();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        totalSeconds += elapsed.count();
        bestSeconds = std::min(bestSeconds, elapsed.count());
    }
    const double particles = particleAdvection.count;
    state.counters["ns_per_particle"] = totalSeconds * 1e9 / (particles * double(state.iterations()));
    state.counters["best_ns_per_particle"] = bestSeconds * 1e9 / particles;

    for (const FeatureKey& key : FeatureKeyCodes)
        SetKeyStateDown(key.virtualKey, false);
    particleAdvection.Release();
    fluidFlow.Release();
}
BENCHMARK(BM_ParticleAdvance)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
