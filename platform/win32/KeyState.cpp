// The key-state table behind GetKeyState.
#include "KeyState.h"

#include <array>

namespace {

constexpr SHORT KeyDownBit = static_cast<SHORT>(0x8000);  // as Win32 sets it; 0x80 is within it
std::array<bool, 256> keyDown{};

}  // namespace

SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey >= static_cast<int>(keyDown.size()))
        return 0;
    return keyDown[static_cast<std::size_t>(nVirtKey)] ? static_cast<SHORT>(KeyDownBit | 0x80) : SHORT{0};
}

void SetKeyStateDown(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey < static_cast<int>(keyDown.size()))
        keyDown[static_cast<std::size_t>(virtualKey)] = down;
}
