// Code page 932 to UTF-8 through the Windows code page tables, on Windows: one
// character at a time, so that a byte the code page does not hold becomes one
// U+FFFD and the text goes on after it, as iconv's conversion does on Linux.
#include "ShiftJis.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr UINT ShiftJisCodePage = 932;
constexpr wchar_t ReplacementCharacter = 0xFFFD;

}  // namespace

std::string ShiftJisToUtf8(const char* text)
{
    const std::size_t size = std::strlen(text);
    std::wstring wide;
    wide.reserve(size);
    for (std::size_t at = 0; at < size;) {
        const int length =
            IsDBCSLeadByteEx(ShiftJisCodePage, static_cast<BYTE>(text[at])) && at + 1 < size ? 2 : 1;
        wchar_t character[2];
        const int converted =
            MultiByteToWideChar(ShiftJisCodePage, MB_ERR_INVALID_CHARS, text + at, length, character, 2);
        if (converted > 0) {
            wide.append(character, static_cast<std::size_t>(converted));
            at += static_cast<std::size_t>(length);
        } else {
            // Not a character of the code page, or a lead byte cut off at the end.
            wide += ReplacementCharacter;
            ++at;
        }
    }
    std::string utf8;
    if (wide.empty())
        return utf8;
    const int wideLength = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}
