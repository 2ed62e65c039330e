// The program's entry point.
#include "RunApplication.h"
#include "Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunApplication();
}
