// The windows' host on the desktop: SDL windows created with OpenGL, whose SDL
// size is the client area, and SDL's events as window messages.
#include "MessageQueue.h"
#include "SdlVideo.h"
#include "HiddenWindows.h"
#include "ShiftJis.h"
#include "VirtualKey.h"
#include "Win32Sdl.h"
#include "Window.h"
#include "WindowHost.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

bool HasSdlId(const Win32Window* window, std::uintptr_t sdlWindowId)
{
    return SDL_GetWindowID(window->sdlWindow) == sdlWindowId;
}

HWND FindWindowBySdlId(Uint32 sdlWindowId)
{
    return FindLiveWindow(HasSdlId, sdlWindowId);
}

// Mouse messages go to the window holding the capture, else to the window under the cursor.
HWND MouseTarget(Uint32 sdlWindowId)
{
    const HWND capture = CaptureWindow();
    return capture != nullptr ? capture : FindWindowBySdlId(sdlWindowId);
}

void Translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (const HWND hWnd = FindWindowBySdlId(event.window.windowID))
                PostWindowMessage(hWnd, WM_CLOSE, 0, 0);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const int virtualKey = VirtualKeyFromSdl(event.key.keysym)) {
            const bool down = event.type == SDL_KEYDOWN;
            // Key state is thread-wide: a key message counts even without a window.
            PostWindowMessage(FindWindowBySdlId(event.key.windowID), down ? WM_KEYDOWN : WM_KEYUP,
                              static_cast<WPARAM>(virtualKey), KeyLParam(down, event.key.repeat != 0));
        }
        break;
    case SDL_MOUSEMOTION:
        if (const HWND hWnd = MouseTarget(event.motion.windowID)) {
            const WPARAM buttons = (event.motion.state & SDL_BUTTON_LMASK) != 0 ? MK_LBUTTON : 0;
            PostWindowMessage(hWnd, WM_MOUSEMOVE, buttons, PointLParam(event.motion.x, event.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT)
            break;
        if (const HWND hWnd = MouseTarget(event.button.windowID)) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            PostWindowMessage(hWnd, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
                              PointLParam(event.button.x, event.button.y));
        }
        break;
    default:
        break;
    }
}

}  // namespace

bool StartHostVideo()
{
    return EnsureSdlVideo();
}

void StopHostVideo()
{
    StopSdlVideo();
}

bool HostScreenSize(int* width, int* height)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool CreateHostWindow(Win32Window* window, LPCSTR title, int x, int y, int clientWidth, int clientHeight,
                      bool resizable)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    window->sdlWindow = SDL_CreateWindow(ShiftJisToUtf8(title).c_str(), x, y, clientWidth, clientHeight, flags);
    return window->sdlWindow != nullptr;
}

namespace {

bool windowsKeptHidden = false;

}  // namespace

void KeepWindowsHidden()
{
    windowsKeptHidden = true;
}

bool ShowHostWindow(Win32Window* window)
{
    const bool wasVisible = (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_SHOWN) != 0;
    if (windowsKeptHidden) {
        // The event SDL sends for a window that is shown, for whoever waits for it.
        SDL_Event shown{};
        shown.type = SDL_WINDOWEVENT;
        shown.window.event = SDL_WINDOWEVENT_SHOWN;
        shown.window.windowID = SDL_GetWindowID(window->sdlWindow);
        SDL_PushEvent(&shown);
        return wasVisible;
    }
    SDL_ShowWindow(window->sdlWindow);
    SDL_RaiseWindow(window->sdlWindow);  // shown windows are activated, as in Win32
    return wasVisible;
}

void DestroyHostWindow(Win32Window* window)
{
    SDL_DestroyWindow(window->sdlWindow);
    window->sdlWindow = nullptr;
}

bool HostWindowLive(const Win32Window* window)
{
    return window->sdlWindow != nullptr;
}

void CaptureHostMouse(bool capture)
{
    // Fails when no window has the keyboard focus; SDL's own capture while a button
    // is held still keeps the moves coming then.
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void ShowHostMessageBox(HWND owner, LPCSTR text, LPCSTR caption)
{
    const std::string utf8Caption = caption != nullptr ? ShiftJisToUtf8(caption) : DefaultMessageBoxCaption;
    const std::string utf8Text = ShiftJisToUtf8(text);
    // Without a display, "caption: text" (UTF-8) goes to standard error instead.
    if (!EnsureSdlVideo() ||
        SDL_ShowSimpleMessageBox(0, utf8Caption.c_str(), utf8Text.c_str(), GetSdlWindow(owner)) != 0)
        std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
}

void PumpHostEvents()
{
    if (!SdlVideoRunning())
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
}

bool WaitHostEvent()
{
    return SdlVideoRunning() && SDL_WaitEvent(nullptr) != 0;
}
