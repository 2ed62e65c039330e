// Gives back one reference held in a pointer and forgets it; nothing when null.
#pragma once

template <class Interface>
void SafeRelease(Interface*& held)
{
    if (held != nullptr) {
        held->Release();
        held = nullptr;
    }
}
