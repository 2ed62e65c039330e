// The thread's message queue: the host's events become window messages as they
// are pumped (WindowHost.h), posted quit requests follow them, and key messages
// update the key state when they are taken from the queue.
#include "MessageQueue.h"

#include "KeyStateSeam.h"
#include "Window.h"
#include "WindowHost.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace {

struct QueueState {
    std::deque<MSG> messages;
    bool quitPosted = false;  // the quit message comes once every other message is taken
    int quitExitCode = 0;
};

QueueState queue;

// Copies the first waiting message; with remove, takes it off the queue and lets
// a key message update the key state.
bool TakeMessage(MSG* msg, bool remove)
{
    if (!queue.messages.empty()) {
        *msg = queue.messages.front();
        if (remove) {
            queue.messages.pop_front();
            if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)
                SetKeyStateDown(static_cast<int>(msg->wParam), msg->message == WM_KEYDOWN);
        }
        return true;
    }
    if (queue.quitPosted) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(queue.quitExitCode);
        if (remove)
            queue.quitPosted = false;
        return true;
    }
    return false;
}

}  // namespace

void PostWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    queue.messages.push_back(msg);
}

LPARAM PointLParam(int x, int y)
{
    const auto word = [](int value) {
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(std::clamp(value, -32768, 32767)));
    };
    return static_cast<LPARAM>(word(x) | (word(y) << 16));
}

LPARAM KeyLParam(bool down, bool repeat)
{
    // Repeat count 1, previous key state, transition state.
    constexpr LPARAM KeyRepeatCountOne = 0x00000001;
    constexpr LPARAM KeyWasDown        = 0x40000000;
    constexpr LPARAM KeyGoingUp        = 0x80000000;
    return KeyRepeatCountOne | (!down || repeat ? KeyWasDown : 0) | (down ? 0 : KeyGoingUp);
}

BOOL PeekMessageA(MSG* lpMsg, HWND, UINT, UINT, UINT wRemoveMsg)
{
    if (lpMsg == nullptr)
        return FALSE;
    PumpHostEvents();
    return TakeMessage(lpMsg, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* lpMsg, HWND, UINT, UINT)
{
    if (lpMsg == nullptr)
        return -1;
    for (;;) {
        PumpHostEvents();
        if (TakeMessage(lpMsg, true))
            return lpMsg->message != WM_QUIT ? TRUE : FALSE;
        // Without the host's video no message can ever arrive on this one thread:
        // an error (-1, as Win32 reports one) rather than waiting for ever.
        if (!WaitHostEvent())
            return -1;
    }
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;  // no character messages: nothing reads them
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (lpMsg == nullptr)
        return 0;
    return CallWindowProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void PostQuitMessage(int nExitCode)
{
    queue.quitPosted = true;
    queue.quitExitCode = nExitCode;
}

void DropWindowMessages(HWND hWnd)
{
    std::erase_if(queue.messages, [&](const MSG& msg) { return msg.hwnd == hWnd; });
}
