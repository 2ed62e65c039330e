// Modal message boxes with one OK button, shown by SDL. Tests intercept them in
// one of two ways, checked in this order: a hook set with SetMessageBoxHook,
// called in place of the box; and, in builds made for tests only, the log that
// MessageBoxLog.h describes. Without a display, "caption: text" (UTF-8) goes to
// standard error instead.
#include "MessageBoxLog.h"
#include "SdlVideo.h"
#include "ShiftJis.h"
#include "Win32Sdl.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* DefaultCaption = "Error";  // what Win32 shows for a null caption

MessageBoxHook messageBoxHook = nullptr;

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

    if (LogMessageBoxIfAsked(hWnd, lpText, lpCaption))
        return IDOK;

    const std::string caption = lpCaption != nullptr ? ShiftJisToUtf8(lpCaption) : DefaultCaption;
    const std::string text = ShiftJisToUtf8(lpText);
    // MB_OK is the only type there is: one OK button, no icon.
    if (!EnsureSdlVideo() ||
        SDL_ShowSimpleMessageBox(0, caption.c_str(), text.c_str(), GetSdlWindow(hWnd)) != 0)
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
}
