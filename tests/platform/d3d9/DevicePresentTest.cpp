// Presentation scales the 640 × 480 back buffer to the window's drawable,
// whatever its size. The window's own pixels are read from the X server, which
// is what the user sees.
#include "DeviceFixture.h"
#include "WindowPicture.h"

#include <SDL_syswm.h>

#include <sstream>

namespace {

struct WindowSize {
    int width;
    int height;
};

class DevicePresentTest : public DeviceFixture, public ::testing::WithParamInterface<WindowSize> {};

}  // namespace

// Four quadrants of distinct colours must fill the four quadrants of the window,
// the top left one at the top left; probes sit well inside them, away from the
// seams that linear scaling blends.
TEST_P(DevicePresentTest, BackBufferIsScaledToFillTheWindow)
{
    const WindowSize size = GetParam();
    OpenWindow(size.width, size.height, true);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(sdlWindow, &info), SDL_TRUE) << SDL_GetError();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11) << "the window is not on the test's own X server";
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DCOLOR colors[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};

    const int w = size.width;
    const int h = size.height;
    struct Probe {
        int x, y, quadrant;
    };
    const Probe probes[] = {
        {2, 2, 0},         {w / 4, h / 4, 0},         {w / 2 - 3, h / 2 - 3, 0},
        {w - 3, 2, 1},     {3 * w / 4, h / 4, 1},
        {2, h - 3, 2},     {w / 4, 3 * h / 4, 2},
        {w - 3, h - 3, 3}, {3 * w / 4, 3 * h / 4, 3}, {w / 2 + 3, h / 2 + 3, 3},
    };
    const auto wrongProbes = [&](const Picture& picture) {
        std::ostringstream wrong;
        for (const Probe& probe : probes)
            if ((picture.At(probe.x, probe.y) & 0xFFFFFF) != (colors[probe.quadrant] & 0xFFFFFF))
                wrong << std::hex << "at (" << std::dec << probe.x << ", " << probe.y << ") 0x"
                      << std::hex << picture.At(probe.x, probe.y) << " instead of 0x" << colors[probe.quadrant]
                      << std::dec << "\n";
        return wrong.str();
    };
    // Presented again until the picture shows: a frame presented before the
    // window is on the screen is lost, as on any X server.
    HRESULT presented = D3D_OK;
    const auto present = [&] {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        for (int q = 0; q < 4; ++q) {
            const float x = (q % 2) * 320.0f - 0.5f;
            const float y = (q / 2) * 240.0f - 0.5f;
            DrawStrip(Quad(x, y, x + 320.0f, y + 240.0f, 0.5f, colors[q]));
        }
        device->EndScene();
        presented = device->Present(nullptr, nullptr, nullptr, nullptr);
        return ReadWindow(info.info.x11.display, info.info.x11.window, w, h);
    };
    Picture shown;
    EXPECT_TRUE(WaitForPicture("window", present, [&](const Picture& p) { return wrongProbes(p).empty(); }, shown))
        << "window " << w << " x " << h << ":\n" << (shown.Empty() ? "not readable" : wrongProbes(shown));
    EXPECT_EQ(presented, D3D_OK);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, DevicePresentTest,
                         ::testing::Values(WindowSize{320, 240}, WindowSize{800, 600}, WindowSize{1000, 300}));
