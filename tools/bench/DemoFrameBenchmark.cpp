// Whole frames of the demo on the real device, as the program runs them
// (Main::Frame: camera, keys, lattice and tracer steps, every draw, presentation),
// with the inflow and all three obstacles on. The frame rate is the "fps"
// counter, by wall-clock time, since the software rasteriser draws on threads of
// its own; presentation is unpaced, as in the capture tool, so that the figure is
// the frame's cost and not the display's refresh rate. Needs a display (Xvfb will do); without one it reports an error.
#include <benchmark/benchmark.h>

#include "KeyboardFeatures.h"
#include "Main.h"
#include "RunApplication.h"
#include "Render.h"
#include "UnpacedPresentation.h"

namespace {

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
    for (int frame = 0; frame < 30; ++frame)  // let the flow start and the caches fill
        application.Frame();

    for (auto _ : state)
        application.Frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);

    application.Release();
    DestroyWindow(window);
    UnregisterClassA(WindowClassName, GetModuleHandleA(nullptr));
}

BENCHMARK(DemoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

}  // namespace
