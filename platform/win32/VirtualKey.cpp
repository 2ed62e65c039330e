// SDL key codes to Win32 virtual-key codes: letters and digits, the keys the
// program reads.
#include "VirtualKey.h"

int VirtualKeyFromSdl(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    return 0;
}
