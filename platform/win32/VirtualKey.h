// SDL keys to Win32 virtual-key codes.
#pragma once

#include <SDL.h>

// The virtual-key code of an SDL key, or 0 for a key that makes no key message.
// Letters give their upper-case ASCII codes, digits their ASCII codes, by the key
// symbol; a letter key whose symbol is a non-Latin letter gives the letter of its
// position (the scancode), as Windows does.
int VirtualKeyFromSdl(const SDL_Keysym& key);
