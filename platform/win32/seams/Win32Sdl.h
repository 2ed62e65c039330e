// How the Direct3D-like device finds the SDL window behind a window handle.
//
// A window handle points at the window's record, whose first part is this public
// head, so the device module (loaded with dlopen) needs no symbol of the executable
// to reach the window. The SDL window is created with SDL_WINDOW_OPENGL, so a GL
// context can be made on it; its size is the client area, in pixels, which the
// user may change by resizing.
#pragma once

#include "Win32.h"

#include <SDL.h>

struct Win32Window {
    SDL_Window* sdlWindow;  // null once the window has been destroyed
};

// The SDL window of a window handle; null for a null or destroyed window. Read it
// again when needed rather than keeping it: DestroyWindow closes the SDL window.
inline SDL_Window* GetSdlWindow(HWND hWnd)
{
    return hWnd != nullptr ? hWnd->sdlWindow : nullptr;
}
