// The state behind the layer's test seams (Win32TestSeams.h): read by the calls
// on every use, written only by the seams, so it stays at rest in a program
// built without them.
#pragma once

#include "Win32TestSeams.h"

struct TestSeamState {
    Win32Failure failing = Win32Failure::None;
    int screenWidth = 0;   // pixels; 0 when the display's own size is reported
    int screenHeight = 0;
    Win32Calls calls;
};

extern TestSeamState testSeams;
