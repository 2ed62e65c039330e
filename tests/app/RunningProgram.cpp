// The program brought up in the test's own process.
#include "RunningProgram.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "KeyStateSeam.h"
#include "KeyboardFeatures.h"
#include "Main.h"
#include "OrbitCamera.h"
#include "Render.h"
#include "RunApplication.h"
#include "UnpacedPresentation.h"

// SetUp clears the program state shared across tests (camera, remembered key bits, the four
// feature switches), so each test starts with the camera at its default, no key remembered as held
// and every feature off, whatever the previous test left behind.
void RunningProgram::SetUp()
{
    orbitCamera = OrbitCamera{};
    previousKeyBits = 0;
    inflowEnabled = horizontalWallEnabled = verticalWallEnabled = sphereEnabled = false;

    window = CreateApplicationWindow();
    // A failed ASSERT returns from SetUp, and gtest then skips the test body but still runs
    // TearDown, which therefore has to cope with a null window.
    ASSERT_NE(window, nullptr) << "no window: the program's tests need a display (xvfb-run)";
    application.hwnd = window;
    ASSERT_TRUE(application.Init(ClientWidth, ClientHeight, true));
    // The tests' frames need not wait for the display's retrace.
    ASSERT_TRUE(PresentUnpaced(render, true));
    ShowWindow(window, SW_SHOWDEFAULT);
}

void RunningProgram::TearDown()
{
    application.Release();
    // The window is null when CreateApplicationWindow failed in SetUp.
    if (window != nullptr)
        DestroyWindow(window);
    // Unregistering the class lets the next test's SetUp register it again from scratch.
    UnregisterClassA(WindowClassName, GetModuleHandleA(nullptr));
    // DestroyWindow's WM_DESTROY posted the quit message: take it out of the queue.
    MSG message;
    // Drains every pending message until the queue is empty, so the next test's frames do not find
    // the quit message.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

namespace {

// The observer takes no arguments, so the picture is passed back to Frame through this variable.
Picture drawn;

// Main::Frame's observer: reads the back buffer between drawing and presenting.
void ReadBackBuffer()
{
    // Cleared first, so that if GetBackBuffer, GetDesc or LockRect fails, width and height stay 0
    // and Frame's size expectations report the failure.
    drawn = Picture{};
    IDirect3DSurface9* backBuffer = nullptr;
    render.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (backBuffer != nullptr && SUCCEEDED(backBuffer->GetDesc(&desc)) &&
        SUCCEEDED(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        drawn.width = static_cast<int>(desc.Width);
        drawn.height = static_cast<int>(desc.Height);
        drawn.pixels.resize(static_cast<std::size_t>(drawn.width) * drawn.height);
        // Rows are copied one at a time because locked.Pitch may be larger than width × 4 bytes.
        // Each pixel becomes one 32-bit entry.
        for (int y = 0; y < drawn.height; ++y)
            std::memcpy(&drawn.pixels[static_cast<std::size_t>(y) * drawn.width],
                        static_cast<const unsigned char*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch,
                        static_cast<std::size_t>(drawn.width) * 4);
        backBuffer->UnlockRect();
    }
    // Released even when GetDesc or LockRect failed, because GetBackBuffer handed out a reference.
    if (backBuffer != nullptr)
        backBuffer->Release();
}

}  // namespace

Picture RunningProgram::Frame()
{
    // The observer is set only for this one frame, so Frames and other frames do no read-back.
    frameDrawnObserver = ReadBackBuffer;
    EXPECT_TRUE(application.Frame());
    frameDrawnObserver = nullptr;
    EXPECT_EQ(drawn.width, 640);
    EXPECT_EQ(drawn.height, 480);
    return std::move(drawn);
}

void RunningProgram::Frames(int count)
{
    // No read-back, and Frame's result is ignored.
    for (int i = 0; i < count; ++i)
        application.Frame();
}

Picture RunningProgram::PressKey(int virtualKey)
{
    SetKeyStateDown(virtualKey, true);
    // The returned picture comes from the frame with the key down. The second frame runs with the
    // key up, so the key is released before the call returns.
    Picture picture = Frame();
    SetKeyStateDown(virtualKey, false);
    Frame();
    return picture;
}

void RunningProgram::HoldCamera()
{
    OrbitCamera& c = orbitCamera;
    // A very large idle count, with the targets equal to the current angles, leaves the camera
    // nothing to move toward.
    c.idleFrames = 1 << 30;
    c.targetYaw = c.cameraYaw;
    c.targetPitch = c.cameraPitch;
}

int CountExactly(const Picture& picture, std::uint32_t color)
{
    int count = 0;
    for (std::uint32_t pixel : picture.pixels)
        count += pixel == color ? 1 : 0;
    return count;
}

int CountNear(const Picture& picture, std::uint32_t color, int tolerance)
{
    int count = 0;
    for (std::uint32_t pixel : picture.pixels) {
        bool near = true;
        // Only the low three bytes are compared; the top byte is ignored. Example: color
        // 0x00FF8000 and pixel 0xFFFE8102 differ by 2, 1 and 1, so the pixel counts with tolerance
        // 2.
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF);
            const int b = static_cast<int>((color >> shift) & 0xFF);
            near = near && std::abs(a - b) <= tolerance;
        }
        count += near ? 1 : 0;
    }
    return count;
}
