// The message-box log of builds made for tests.
#include "MessageBoxLog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes each byte as two lower-case hex digits, high nibble first, so the byte 0xA4 gives "a4";
// an empty text gives an empty string.
std::string Hex(const char* text)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const char* byte = text; *byte != '\0'; ++byte) {
        const auto value = static_cast<unsigned char>(*byte);
        hex += Digits[value >> 4];
        hex += Digits[value & 0x0F];
    }
    return hex;
}

}  // namespace

// Without the variable it returns false at once; when the file cannot be opened, written or closed
// it notes this on standard error and returns false, so the caller shows the box.
bool LogMessageBoxIfAsked(HWND owner, LPCSTR text, LPCSTR caption)
{
    const char* path = std::getenv("TANKFLOW_MESSAGEBOX_LOG");
    if (path == nullptr)
        return false;
    std::FILE* log = std::fopen(path, "ab");  // binary: the same bytes on Windows, no CR
    if (log != nullptr) {
        // A null caption is written as "-", which keeps it apart from an empty caption, whose hex
        // field is empty.
        const std::string line = "owner=" + std::string(owner != nullptr ? "1" : "0") +
                                 " caption=" + (caption != nullptr ? Hex(caption) : std::string("-")) +
                                 " text=" + Hex(text) + "\n";
        const bool written = std::fputs(line.c_str(), log) >= 0;
        // fclose runs even after a failed fputs, so the file is always closed; only both
        // succeeding count as logged.
        if (std::fclose(log) == 0 && written)
            return true;
    }
    std::fprintf(stderr, "MessageBoxA: cannot append to TANKFLOW_MESSAGEBOX_LOG file %s\n", path);
    return false;
}
