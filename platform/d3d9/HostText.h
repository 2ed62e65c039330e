// The hosts' strings (GL's vendor and renderer, the video driver's name) into
// the adapter identity's fixed fields, for both hosts' ProbeGLHost.
#pragma once

#include <cstddef>
#include <cstring>

// Copies text, cut to fit and terminated; a null text (glGetString's answer
// without a context, SDL's without a driver) leaves the field empty.
template <std::size_t Size>
void CopyText(char (&destination)[Size], const char* text)
{
    static_assert(Size > 0);
    const std::size_t length = text != nullptr ? strnlen(text, Size - 1) : 0;
    if (length != 0)
        std::memcpy(destination, text, length);
    destination[length] = '\0';
}
