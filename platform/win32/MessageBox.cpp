// Modal message boxes with one OK button, shown by SDL. Tests intercept them in
// one of two ways, checked in this order:
// - a hook set with SetMessageBoxHook, called in place of the box;
// - the environment variable TANKFLOW_MESSAGEBOX_LOG=<file>: nothing is shown and
//   one line is appended to the file per box,
//     owner=<0|1> caption=<hex of the caption bytes, or - when null> text=<hex of the text bytes>
//   in lower-case hex of the exact Shift-JIS bytes; the result is IDOK.
// Without a display, "caption: text" (UTF-8) goes to standard error instead.
#include "SdlVideo.h"
#include "ShiftJis.h"
#include "Win32Sdl.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* DefaultCaption = "Error";  // what Win32 shows for a null caption

MessageBoxHook messageBoxHook = nullptr;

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

// Appends the box's line to the log; false when the file cannot be written.
bool LogMessageBox(const char* path, HWND owner, LPCSTR text, LPCSTR caption)
{
    std::FILE* log = std::fopen(path, "a");
    if (log == nullptr)
        return false;
    const std::string line = "owner=" + std::string(owner != nullptr ? "1" : "0") +
                             " caption=" + (caption != nullptr ? Hex(caption) : std::string("-")) +
                             " text=" + Hex(text) + "\n";
    const bool written = std::fputs(line.c_str(), log) >= 0;
    return std::fclose(log) == 0 && written;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    const MessageBoxHook previous = messageBoxHook;
    messageBoxHook = hook;
    return previous;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    if (messageBoxHook != nullptr)
        return messageBoxHook(hWnd, lpText, lpCaption, uType);
    if (lpText == nullptr)
        lpText = "";

    if (const char* logPath = std::getenv("TANKFLOW_MESSAGEBOX_LOG")) {
        if (LogMessageBox(logPath, hWnd, lpText, lpCaption))
            return IDOK;
        std::fprintf(stderr, "MessageBoxA: cannot append to TANKFLOW_MESSAGEBOX_LOG file %s\n", logPath);
    }

    const std::string caption = lpCaption != nullptr ? ShiftJisToUtf8(lpCaption) : DefaultCaption;
    const std::string text = ShiftJisToUtf8(lpText);
    // MB_OK is the only type there is: one OK button, no icon.
    if (!EnsureSdlVideo() ||
        SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), GetSdlWindow(hWnd)) != 0)
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
}
