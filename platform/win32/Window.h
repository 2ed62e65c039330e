// What the message queue needs to know of the windows (Window.cpp).
#pragma once

#include "Win32.h"

#include <SDL.h>

// The live window whose SDL window has this id, or null.
HWND FindWindowBySdlId(Uint32 sdlWindowId);

// The window that holds the mouse capture, or null.
HWND CaptureWindow();

// Calls the window procedure of a live window; 0 for a null or destroyed window.
LRESULT CallWindowProcedure(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
