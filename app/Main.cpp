// The application object: start-up, one frame with presentation, release.
#include "Main.h"

#include "Render.h"

Main application;
FrameDrawnObserver frameDrawnObserver = nullptr;

namespace {

// "Render初期化エラー"
constexpr char RenderInitFailedText[] = "Render\x8f\x89\x8a\xfa\x89\xbb\x83G\x83\x89\x81[";

}  // namespace

bool Main::Init(std::int32_t width, std::int32_t height, bool windowed)
{
    // The renderer comes up first. If it fails, the scene's Init is never called, yet
    // RunApplication still calls Release.
    if (!render.Init(width, height, hwnd, windowed)) {
        MessageBoxA(hwnd, RenderInitFailedText, nullptr, MB_OK);
        return false;
    }
    return game.Init();
}

bool Main::Frame()
{
    if (!game.Frame())
        return false;
    if (frameDrawnObserver != nullptr)
        frameDrawnObserver();
    // The null rectangles and window override present the whole back buffer to the device's
    // window; the result is not checked.
    render.device->Present(nullptr, nullptr, nullptr, nullptr);
    return true;
}

void Main::Release()
{
    // This is the reverse of Init's order.
    game.Release();
    render.Release();
}
