// The thread's message queue: SDL's events become window messages as they are
// pumped, posted quit requests follow them, and key messages update the key state
// when they are taken from the queue.
#include "MessageQueue.h"

#include "KeyStateSeam.h"
#include "SdlVideo.h"
#include "VirtualKey.h"
#include "Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <deque>

namespace {

// Key-message lParam bits: repeat count 1, previous key state, transition state.
constexpr LPARAM KeyRepeatCountOne = 0x00000001;
constexpr LPARAM KeyWasDown        = 0x40000000;
constexpr LPARAM KeyGoingUp        = 0x80000000;

struct QueueState {
    std::deque<MSG> messages;
    bool quitPosted = false;  // the quit message comes once every other message is taken
    int quitExitCode = 0;
};

QueueState queue;

// Client pixels as Win32 packs them: x in the low word, y in the high word, each
// a 16-bit two's-complement value.
LPARAM PointLParam(int x, int y)
{
    const auto word = [](int value) {
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(std::clamp(value, -32768, 32767)));
    };
    return static_cast<LPARAM>(word(x) | (word(y) << 16));
}

void Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = hWnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    queue.messages.push_back(msg);
}

// Mouse messages go to the window holding the capture, else to the window under the cursor.
HWND MouseTarget(Uint32 sdlWindowId)
{
    const HWND capture = CaptureWindow();
    return capture != nullptr ? capture : FindWindowBySdlId(sdlWindowId);
}

void Translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (const HWND hWnd = FindWindowBySdlId(event.window.windowID))
                Post(hWnd, WM_CLOSE, 0, 0);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (const int virtualKey = VirtualKeyFromSdl(event.key.keysym)) {
            const bool down = event.type == SDL_KEYDOWN;
            const LPARAM lParam = KeyRepeatCountOne | (!down || event.key.repeat != 0 ? KeyWasDown : 0) |
                                  (down ? 0 : KeyGoingUp);
            // Key state is thread-wide: a key message counts even without a window.
            Post(FindWindowBySdlId(event.key.windowID), down ? WM_KEYDOWN : WM_KEYUP,
                 static_cast<WPARAM>(virtualKey), lParam);
        }
        break;
    case SDL_MOUSEMOTION:
        if (const HWND hWnd = MouseTarget(event.motion.windowID)) {
            const WPARAM buttons = (event.motion.state & SDL_BUTTON_LMASK) != 0 ? MK_LBUTTON : 0;
            Post(hWnd, WM_MOUSEMOVE, buttons, PointLParam(event.motion.x, event.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT)
            break;
        if (const HWND hWnd = MouseTarget(event.button.windowID)) {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            Post(hWnd, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
                 PointLParam(event.button.x, event.button.y));
        }
        break;
    default:
        break;
    }
}

void PumpSdlEvents()
{
    if (!SdlVideoRunning())
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
}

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

BOOL PeekMessageA(MSG* lpMsg, HWND, UINT, UINT, UINT wRemoveMsg)
{
    if (lpMsg == nullptr)
        return FALSE;
    PumpSdlEvents();
    return TakeMessage(lpMsg, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* lpMsg, HWND, UINT, UINT)
{
    if (lpMsg == nullptr)
        return -1;
    for (;;) {
        PumpSdlEvents();
        if (TakeMessage(lpMsg, true))
            return lpMsg->message != WM_QUIT ? TRUE : FALSE;
        // Without SDL video no message can ever arrive on this one thread: an error
        // (-1, as Win32 reports one) rather than waiting for ever.
        if (!SdlVideoRunning() || SDL_WaitEvent(nullptr) == 0)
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
