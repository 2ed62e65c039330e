// SDL key codes to Win32 virtual-key codes.
#pragma once

#include <SDL.h>

// The virtual-key code of an SDL key, or 0 for a key that makes no key message.
// Letters give their upper-case ASCII codes, digits their ASCII codes.
int VirtualKeyFromSdl(SDL_Keycode key);
