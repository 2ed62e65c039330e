// A program on the layer's main(), run by the tests: its WinMain checks what it was
// given, and with the command line "messagebox" shows one message box.
#include "Win32.h"

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd)
{
    if (hInstance == nullptr || hInstance != GetModuleHandleA(nullptr) || hPrevInstance != nullptr ||
        nShowCmd != SW_SHOWDEFAULT)
        return 1;
    if (std::strcmp(lpCmdLine, "messagebox") == 0) {
        // "流体の対流" in Shift-JIS, no caption.
        return MessageBoxA(nullptr, "\x97\xac\x91\xcc\x82\xcc\x91\xce\x97\xac", nullptr, MB_OK) == IDOK ? 0 : 2;
    }
    std::printf("[%s]", lpCmdLine);
    return 42;
}
