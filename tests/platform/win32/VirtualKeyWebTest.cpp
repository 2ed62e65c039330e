// The browser's keys as virtual keys (the web backend's table, which needs no
// browser): the same policy as the desktop's, from KeyboardEvent.key and .code.
#include "VirtualKeyWeb.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* key;   // KeyboardEvent.key, UTF-8
    const char* code;  // KeyboardEvent.code
    int virtualKey;
};

TEST(VirtualKeyWeb, LettersDigitsAndTheRestAsOnTheDesktop)
{
    const KeyCase cases[] = {
        {"z",      "KeyZ",        'Z'},  // by the character...
        {"Z",      "KeyZ",        'Z'},  // ...whatever the shift
        {"y",      "KeyZ",        'Y'},  // QWERTZ: the layout's letter, not the position
        {"7",      "Digit7",      '7'},
        {",",      "KeyM",        0},    // AZERTY's ',' on a letter's position is no letter key
        {"я",      "KeyZ",        'Z'},  // Cyrillic: the position's letter, as Windows names it
        {"ω",      "KeyV",        'V'},  // Greek
        {"я",      "Semicolon",   0},    // a non-Latin letter off the letter keys
        {"яя",     "KeyZ",        0},    // two characters are no one key's
        {"Shift",  "ShiftLeft",   0},
        {"Enter",  "Enter",       0},
        {"",       "",            0},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(VirtualKeyFromBrowser(c.key, c.code), c.virtualKey) << c.key << " " << c.code;
}

}  // namespace
