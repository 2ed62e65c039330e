// Whole frames of the demo on the real device, as the program runs them
// (Main::Frame: camera, keys, lattice and tracer steps, every draw, presentation),
// with the inflow and all three obstacles on. Presentation is unpaced, as in the
// capture tool, so that the figure is the frame's cost and not the display's
// refresh rate. Needs a display (Xvfb will do); without one it reports an error.
//
// One run times several repetitions of a fixed number of frames back to back and
// reports, as counters:
// - fps: the median repetition's frames per second by wall-clock time (the
//   software rasteriser draws on threads of its own), fps_min and fps_max its
//   spread, fps_1 … fps_N every repetition;
// - cpu_ms: the main thread's CPU time per frame (CLOCK_THREAD_CPUTIME_ID), the
//   median repetition's;
// - cpu_process_ms: the whole process's CPU time per frame, rasteriser threads
//   included (CLOCK_PROCESS_CPUTIME_ID), the median repetition's: with two cores,
//   a frame rate of F needs this below 2000 / F ms however well the threads overlap;
// - minflt_thread and minflt_process: minor page faults per frame of the main
//   thread and of the whole process (rasteriser threads included), the median
//   repetition's.
#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "KeyboardFeatures.h"
#include "Main.h"
#include "RunApplication.h"
#include "Render.h"
#include "UnpacedPresentation.h"

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int Repetitions = 5;
constexpr int FramesPerRepetition = 60;
constexpr int WarmUpFrames = 30;  // the flow started, the caches and the driver's buffers filled

struct Sample {
    double seconds = 0.0;
    double threadCpuSeconds = 0.0;
    double threadFaults = 0.0;
    double processFaults = 0.0;
    double processCpuSeconds = 0.0;
};

double MinorFaults(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_minflt);
}

Sample Now()
{
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            ClockSeconds(CLOCK_THREAD_CPUTIME_ID), MinorFaults(RUSAGE_THREAD), MinorFaults(RUSAGE_SELF),
            ClockSeconds(CLOCK_PROCESS_CPUTIME_ID)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

void DemoFrame(benchmark::State& state)
{
    const HWND window = CreateApplicationWindow();
    if (window == nullptr) {
        state.SkipWithError("no window: is there a display?");
        return;
    }
    application.hwnd = window;
    if (!application.Init(ClientWidth, ClientHeight, true)) {
        application.Release();
        state.SkipWithError("the program did not start");
        return;
    }
    if (!PresentUnpaced(render, true)) {
        application.Release();
        state.SkipWithError("the d3d9 module has no unpaced presentation");
        return;
    }
    ShowWindow(window, SW_SHOWDEFAULT);
    inflowEnabled = horizontalWallEnabled = verticalWallEnabled = sphereEnabled = true;
    PaintObstacles();
    for (int frame = 0; frame < WarmUpFrames; ++frame)
        application.Frame();

    std::array<Sample, Repetitions> perFrame{};
    for (auto _ : state) {
        for (Sample& repetition : perFrame) {
            const Sample start = Now();
            for (int frame = 0; frame < FramesPerRepetition; ++frame)
                application.Frame();
            const Sample end = Now();
            repetition = {(end.seconds - start.seconds) / FramesPerRepetition,
                          (end.threadCpuSeconds - start.threadCpuSeconds) / FramesPerRepetition,
                          (end.threadFaults - start.threadFaults) / FramesPerRepetition,
                          (end.processFaults - start.processFaults) / FramesPerRepetition,
                          (end.processCpuSeconds - start.processCpuSeconds) / FramesPerRepetition};
        }
    }

    std::vector<double> fps;
    std::vector<double> cpuMs;
    std::vector<double> threadFaults;
    std::vector<double> processFaults;
    std::vector<double> processCpuMs;
    for (const Sample& repetition : perFrame) {
        fps.push_back(1.0 / repetition.seconds);
        cpuMs.push_back(1e3 * repetition.threadCpuSeconds);
        threadFaults.push_back(repetition.threadFaults);
        processFaults.push_back(repetition.processFaults);
        processCpuMs.push_back(1e3 * repetition.processCpuSeconds);
    }
    for (std::size_t i = 0; i < fps.size(); ++i)
        state.counters["fps_" + std::to_string(i + 1)] = fps[i];
    state.counters["fps"] = Median(fps);
    state.counters["fps_min"] = *std::min_element(fps.begin(), fps.end());
    state.counters["fps_max"] = *std::max_element(fps.begin(), fps.end());
    state.counters["cpu_ms"] = Median(cpuMs);
    state.counters["cpu_process_ms"] = Median(processCpuMs);
    state.counters["minflt_thread"] = Median(threadFaults);
    state.counters["minflt_process"] = Median(processFaults);

    application.Release();
    DestroyWindow(window);
    UnregisterClassA(WindowClassName, GetModuleHandleA(nullptr));
}

// One iteration holds every repetition; the time Google Benchmark reports is theirs together.
BENCHMARK(DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
