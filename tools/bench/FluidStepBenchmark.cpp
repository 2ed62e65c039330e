// The lattice step in million cell updates per second, against the floor every
// step has: copying one population buffer once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "CpuTime.h"
#include "FluidFlow.h"
#include "StepLaneWidth.h"

namespace {

constexpr std::size_t PopulationBufferBytes = FluidFlow::CellCount * sizeof(LatticeCell);

// The demo's situation: a plate obstacle and five inflow cells driven every
// frame, so the step works on real flow rather than on a grid at rest.
constexpr int InflowCells[5][3] = {
    {3, 12, 12},
    {3, 11, 12},
    {3, 13, 12},
    {3, 12, 11},
    {3, 12, 13},
};

void DriveInflow(FluidFlow& flow)
{
    for (const auto& c : InflowCells) {
        const int i = flow.CellIndex(c[0], c[1], c[2]);
        FluidFlow::ImposeVelocity(flow.currentCells[i], {0.15f, 0.02f, -0.01f});
        FluidFlow::ImposeVelocity(flow.nextCells[i], {0.15f, 0.02f, -0.01f});
    }
}

void MakeFlowingGrid(FluidFlow& flow)
{
    flow.Create();
    for (int z = 6; z < 18; ++z) {
        for (int y = 4; y < 16; ++y) {
            const int i = flow.CellIndex(12, y, z);
            FluidFlow::SetCell(flow.currentCells[i], Solid);
            FluidFlow::SetCell(flow.nextCells[i], Solid);
        }
    }
    for (int step = 0; step < 200; ++step) {
        DriveInflow(flow);
        flow.Step();
    }
}

// Keeps a copy that nothing reads. Google Benchmark's ClobberMemory is no
// compiler barrier under Emscripten, so the buffer's address escapes as well.
void EscapeCopy(std::vector<LatticeCell>& to)
{
    LatticeCell* const written = to.data();
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
}

// CPU seconds per copy of one population buffer, the best of several batches.
double CopySeconds()
{
    std::vector<LatticeCell> from(FluidFlow::CellCount);
    std::vector<LatticeCell> to(FluidFlow::CellCount);
    return BestCpuSecondsPerCall(200, [&](int) {
        std::memcpy(to.data(), from.data(), PopulationBufferBytes);
        EscapeCopy(to);
    });
}

void BM_CopyPopulationBuffer(benchmark::State& state)
{
    std::vector<LatticeCell> from(FluidFlow::CellCount);
    std::vector<LatticeCell> to(FluidFlow::CellCount);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), PopulationBufferBytes);
        EscapeCopy(to);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(PopulationBufferBytes));
}
BENCHMARK(BM_CopyPopulationBuffer);

StepLaneWidth WidthOfLanes(std::int64_t lanes)
{
    switch (lanes) {
    case 4: return StepLaneWidth::Four;
    case 8: return StepLaneWidth::Eight;
    case 16: return StepLaneWidth::Sixteen;
    default: return StepLaneWidth::Widest;
    }
}

// MLUPS: million cells updated per second. copy_ratio: the time of one Step over
// the time of one buffer copy measured just before it in the same process.
// The argument is the vector width forced on the step (0: the widest the CPU
// runs, as the program does), so that one machine measures them all.
void BM_FluidStep(benchmark::State& state)
{
    if (!UseStepLaneWidth(WidthOfLanes(state.range(0)))) {
        state.SkipWithError("this CPU has no code path of that width");
        return;
    }
    static FluidFlow flow;
    MakeFlowingGrid(flow);
    const double copySeconds = CopySeconds();
    for (auto _ : state) {
        DriveInflow(flow);
        flow.Step();
        benchmark::DoNotOptimize(flow.currentCells);
        benchmark::ClobberMemory();
    }
    state.counters["MLUPS"] = benchmark::Counter(FluidFlow::CellCount / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["copy_us"] = copySeconds * 1e6;
    // Iterations x copy time / elapsed time, inverted: elapsed per step / copy time.
    state.counters["copy_ratio"] = benchmark::Counter(
        copySeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    flow.Release();
    UseStepLaneWidth(StepLaneWidth::Widest);
}
BENCHMARK(BM_FluidStep)->ArgName("lanes")->Arg(0)->Arg(4)->Arg(8)->Arg(16);

}  // namespace
