// Modal message boxes with one OK button, shown by the host (WindowHost.h). Tests
// intercept them in one of two ways, checked in this order: a hook set with
// SetMessageBoxHook, called in place of the box; and, in builds made for tests
// only, the log that MessageBoxLog.h describes.
#include "MessageBoxLog.h"
#include "WindowHost.h"

namespace {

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

    // MB_OK is the only type there is: one OK button, no icon.
    ShowHostMessageBox(hWnd, lpText, lpCaption);
    return IDOK;
}
