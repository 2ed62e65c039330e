// The key-state table behind GetKeyState.
#include "KeyStateSeam.h"

#include <array>

namespace {

constexpr SHORT KeyDownState = static_cast<SHORT>(0xFF80);  // as Win32 reports a key held down
std::array<bool, 256> keyDown{};

}  // namespace

SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey >= static_cast<int>(keyDown.size()))
        return 0;
    return keyDown[static_cast<std::size_t>(nVirtKey)] ? KeyDownState : SHORT{0};
}

void SetKeyStateDown(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey < static_cast<int>(keyDown.size()))
        keyDown[static_cast<std::size_t>(virtualKey)] = down;
}
