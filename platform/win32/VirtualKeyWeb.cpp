// Browser keys to Win32 virtual-key codes: letters and digits, the keys the
// program reads.
#include "VirtualKeyWeb.h"

#include <cstring>

int VirtualKeyFromBrowser(const char* key, const char* code)
{
    const std::size_t length = std::strlen(key);
    if (length == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z')
            return 'A' + (c - 'a');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return c;
        return 0;  // an ASCII symbol on a letter's position (AZERTY's ',') is not a letter key
    }
    // One character beyond ASCII (one UTF-8 sequence, its length told by the
    // lead byte), on a letter's position: Windows names the key by the position.
    // Named keys ("Shift", "Enter") are longer ASCII words.
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t sequence = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    const bool oneNonAsciiCharacter = sequence != 0 && length == sequence;
    if (oneNonAsciiCharacter && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' &&
        code[4] == '\0')
        return code[3];
    return 0;
}
