// Presentation scales the 640 × 480 back buffer to the window's drawable,
// whatever its size. The window's pixels are read from the X server, which is
// what the user sees.
#include "DeviceFixture.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
    if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        GTEST_SKIP() << "the window's pixels are read through X11";
    CreateDevice();
    UseColorShaders(PixelToClip);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DCOLOR colors[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    for (int q = 0; q < 4; ++q) {
        const float x = (q % 2) * 320.0f - 0.5f;
        const float y = (q / 2) * 240.0f - 0.5f;
        DrawStrip(Quad(x, y, x + 320.0f, y + 240.0f, 0.5f, colors[q]));
    }
    device->EndScene();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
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
    for (const Probe& probe : probes)
        EXPECT_EQ(XGetPixel(image, probe.x, probe.y) & 0xFFFFFF, colors[probe.quadrant] & 0xFFFFFF)
            << "window " << w << " x " << h << " at (" << probe.x << ", " << probe.y << ")";
    XDestroyImage(image);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, DevicePresentTest,
                         ::testing::Values(WindowSize{320, 240}, WindowSize{800, 600}, WindowSize{1000, 300}));
