// What the message queue and the host's windows need to know of the windows (Window.cpp).
#pragma once

#include "Win32.h"

#include <cstdint>

// The first live window whose head matches the key, or null.
HWND FindLiveWindow(bool (*matches)(const Win32Window* window, std::uintptr_t key), std::uintptr_t key);

// The window that holds the mouse capture, or null.
HWND CaptureWindow();

// Calls the window procedure of a live window; 0 for a null or destroyed window.
LRESULT CallWindowProcedure(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
