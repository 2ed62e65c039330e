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
        {"a",      "KeyA",        'A'},  // each end of the ranges...
        {"A",      "KeyA",        'A'},
        {"0",      "Digit0",      '0'},
        {"9",      "Digit9",      '9'},
        {"7",      "Digit7",      '7'},
        {"`",      "Backquote",   0},    // ...and the character just outside each
        {"{",      "BracketLeft", 0},
        {"@",      "Digit2",      0},
        {"[",      "BracketLeft", 0},
        {"/",      "Slash",       0},
        {":",      "Semicolon",   0},
        {",",      "KeyM",        0},    // AZERTY's ',' on a letter's position is no letter key
        {"я",      "KeyZ",        'Z'},  // Cyrillic: the position's letter, as Windows names it
        {"ω",      "KeyV",        'V'},  // Greek
        {"ф",      "KeyA",        'A'},  // the first and last letter positions
        {"ж",      "KeyZ",        'Z'},
        {"つ",     "KeyZ",        'Z'},  // Japanese kana input: three bytes of UTF-8
        {"𝑧",      "KeyZ",        'Z'},  // four bytes
        {"ф",      "Key@",        0},    // codes just outside KeyA … KeyZ
        {"ф",      "Key[",        0},
        {"ф",      "KeyAB",       0},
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
