// The layer's test seams; built only with TANKFLOW_TEST_SEAMS.
#include "TestSeamState.h"

void FailWin32Call(Win32Failure call)
{
    testSeams.failing = call;
}

void SetScreenSizeForTests(int width, int height)
{
    testSeams.screenWidth = width;
    testSeams.screenHeight = height;
}

const Win32Calls& RecordedWin32Calls()
{
    return testSeams.calls;
}

void ResetWin32Calls()
{
    testSeams.calls = Win32Calls{};
}
