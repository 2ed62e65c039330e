// The application shell: window class, window, message loop and the life of Main.
#pragma once

#include "Win32.h"

inline constexpr char WindowClassName[] = "sampleClass";
inline constexpr LONG ClientWidth = 640;   // pixels
inline constexpr LONG ClientHeight = 480;

// Registers the window class "sampleClass" and creates the centred window with a
// 640 × 480 client area, not yet shown. On a failure it shows the shell's message
// and returns null (the class stays registered when the window fails).
HWND CreateApplicationWindow();

// Registers the class, opens the centred 640 × 480 window, brings everything up,
// runs frames whenever no message waits, and releases everything. Returns the
// process's exit code: the quit message's wParam, or 0.
int RunApplication();
