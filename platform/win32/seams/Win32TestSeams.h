// Seams for the tests of the layer's callers: make a call fail as the real one
// can, fix the screen size, and see which calls were made. They are compiled into
// the layer only when the build asks for them (CMake option TANKFLOW_TEST_SEAMS,
// which the test presets turn on), so a program built without it cannot reach them.
#pragma once

#include "Win32.h"

// A call that FailWin32Call can make fail.
enum class Win32Failure {
    None,
    RegisterClassExA,  // returns 0, registers nothing
    CreateWindowExA,   // returns null, creates nothing
};

// From now on `call` fails, until FailWin32Call(Win32Failure::None).
void FailWin32Call(Win32Failure call);

// GetSystemMetrics reports a screen of width × height pixels instead of the
// display's; 0 × 0 gives the display back.
void SetScreenSizeForTests(int width, int height);

// What the layer was asked to do since the last ResetWin32Calls.
struct Win32Calls {
    int defWindowProc = 0;    // DefWindowProcA calls
    int setCapture = 0;       // SetCapture calls
    int releaseCapture = 0;   // ReleaseCapture calls
    int createWindow = 0;     // CreateWindowExA calls, failed ones included
    RECT lastWindow{};        // outer rectangle of the last CreateWindowExA: x, y, x + width, y + height
    DWORD lastWindowStyle = 0;
};
const Win32Calls& RecordedWin32Calls();
void ResetWin32Calls();
