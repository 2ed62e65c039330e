// Shift-JIS (code page 932) texts of the ANSI calls, converted for SDL, which takes UTF-8.
#pragma once

#include <string>

// Converts a NUL-terminated code page 932 text to UTF-8. A byte sequence that is
// not valid code page 932 becomes U+FFFD, one per offending byte, so a broken text
// still shows what it can.
std::string ShiftJisToUtf8(const char* text);
