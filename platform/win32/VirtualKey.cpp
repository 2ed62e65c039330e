// SDL keys to Win32 virtual-key codes: letters and digits, the keys the program
// reads.
#include "VirtualKey.h"

int VirtualKeyFromSdl(const SDL_Keysym& key)
{
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return '0' + (key.sym - SDLK_0);
    // A letter of a layout without Latin letters (Cyrillic, Greek: a character
    // beyond ASCII, not one of SDL's scancode-made symbols): Windows still names
    // the key by its position, as here. An ASCII symbol on a letter's position
    // (AZERTY's ',' where QWERTY has M) is not a letter key.
    const bool nonAsciiCharacter = key.sym >= 0x80 && (key.sym & SDLK_SCANCODE_MASK) == 0;
    if (nonAsciiCharacter && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
        return 'A' + (key.scancode - SDL_SCANCODE_A);
    return 0;
}
