// The windows' host in the browser: the page's one canvas is the window, and
// html5.h's keyboard, mouse and touch callbacks feed the message queue. The
// canvas's drawing buffer is the client area; the page scales it to fit (CSS),
// so positions are taken back to drawing-buffer pixels. One finger on the
// canvas drags as the left button does. A browser never delivers the key-up of
// a key released in another window or tab, so when the page loses focus, is
// hidden or has its pointer cancelled, the keys and the button that are down
// are released through the queue, as a desktop program is told of them when it
// loses focus. The title goes to the document's title, message boxes to a
// modal <dialog> in the page, waited for with ASYNCIFY.
#include "MessageQueue.h"
#include "VirtualKeyWeb.h"
#include "Win32Web.h"
#include "Window.h"
#include "WindowHost.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstring>

namespace {

struct PageState {
    bool callbacksSet = false;
    bool canvasTaken = false;  // by a live window
    bool canvasShown = false;
    long touch = -1;           // identifier of the finger that drags, -1 for none
    std::array<bool, 256> keysDown{};  // virtual keys whose WM_KEYDOWN was posted and not yet their WM_KEYUP
    bool buttonDown = false;           // a WM_LBUTTONDOWN posted and not yet its WM_LBUTTONUP
    double clientX = 0;                // where the last mouse message was, in page pixels
    double clientY = 0;
};

PageState page;

// The client pixel under a point of the page (CSS pixels from the viewport's
// corner), through the canvas's place and scale on the page. The picture keeps
// its aspect inside the canvas's box (object-fit: contain), centred, so that in
// full screen the bars beside or above it are outside the client area.
EM_JS(int, CanvasPixelX, (double clientX), {
    const canvas = document.getElementById('canvas');
    const rect = canvas.getBoundingClientRect();
    const scale = Math.max(Math.min(rect.width / canvas.width, rect.height / canvas.height), 1e-6);
    return Math.floor((clientX - rect.left - (rect.width - canvas.width * scale) / 2) / scale);
});
EM_JS(int, CanvasPixelY, (double clientY), {
    const canvas = document.getElementById('canvas');
    const rect = canvas.getBoundingClientRect();
    const scale = Math.max(Math.min(rect.width / canvas.width, rect.height / canvas.height), 1e-6);
    return Math.floor((clientY - rect.top - (rect.height - canvas.height * scale) / 2) / scale);
});

// Calls ReleaseHeldInput when the page loses the keyboard or the pointer: the
// window's blur (another window or tab, Alt+Tab), the document hidden, a
// pointer cancelled on the canvas (the browser took the touch for itself).
EM_JS(void, ListenForInputLoss, (), {
    const release = () => Module['_ReleaseHeldInput']();
    const hidden = () => {
        if (document.visibilityState === 'hidden')
            release();
    };
    window.addEventListener('blur', release);
    document.addEventListener('visibilitychange', hidden);
    document.getElementById('canvas').addEventListener('pointercancel', release);
    Module['inputLossListeners'] = {release, hidden};
});

// Gives the page's input back to the page once the program has ended, and
// tells the page (programended on the canvas).
EM_JS(void, StopListening, (), {
    const listeners = Module['inputLossListeners'];
    if (listeners) {
        window.removeEventListener('blur', listeners.release);
        document.removeEventListener('visibilitychange', listeners.hidden);
        document.getElementById('canvas').removeEventListener('pointercancel', listeners.release);
    }
    document.getElementById('canvas').dispatchEvent(new Event('programended'));
});

// The title, Shift-JIS bytes decoded by the browser, as the document's title and
// the page's heading.
EM_JS(void, SetDocumentTitle, (const char* title, int length), {
    const text = new TextDecoder('shift_jis').decode(HEAPU8.subarray(title, title + length));
    document.title = text;
    const heading = document.getElementById('title');
    if (heading)
        heading.textContent = text;
});

// Tells the page too (windowshown, windowhidden on the canvas): it shows its
// loading state until the window appears.
EM_JS(void, SetCanvasShown, (int shown), {
    const canvas = document.getElementById('canvas');
    canvas.style.visibility = shown ? 'visible' : 'hidden';
    canvas.dispatchEvent(new Event(shown ? 'windowshown' : 'windowhidden'));
});

EM_JS(int, ScreenWidth, (), { return window.screen.width; });
EM_JS(int, ScreenHeight, (), { return window.screen.height; });

// The page's dialog (web/index.html): its caption, its text and an OK button that
// closes it. Resolves when it is closed.
EM_ASYNC_JS(void, ShowPageDialog, (const char* text, int textLength, const char* caption, int captionLength), {
    const decoder = new TextDecoder('shift_jis');
    const dialog = document.getElementById('message-box');
    dialog.querySelector('.caption').textContent = decoder.decode(HEAPU8.subarray(caption, caption + captionLength));
    dialog.querySelector('.text').textContent = decoder.decode(HEAPU8.subarray(text, text + textLength));
    await new Promise(resolve => {
        dialog.addEventListener('close', resolve, {once: true});
        dialog.showModal();
    });
});

HWND CanvasWindow()
{
    return FindLiveWindow([](const Win32Window*, std::uintptr_t) { return true; }, 0);
}

bool InsideCanvas(int x, int y, HWND window)
{
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(CanvasSelector, &width, &height);
    return window != nullptr && x >= 0 && y >= 0 && x < width && y < height;
}

// Mouse messages go to the window holding the capture, else to the canvas when
// the point is on it.
HWND MouseTarget(int x, int y)
{
    const HWND capture = CaptureWindow();
    if (capture != nullptr)
        return capture;
    const HWND window = CanvasWindow();
    return InsideCanvas(x, y, window) ? window : nullptr;
}

// Posts a mouse message where it goes; whether it was posted.
bool PostMouse(UINT message, WPARAM buttons, double clientX, double clientY)
{
    const int x = CanvasPixelX(clientX);
    const int y = CanvasPixelY(clientY);
    const HWND window = MouseTarget(x, y);
    if (window == nullptr)
        return false;
    PostWindowMessage(window, message, buttons, PointLParam(x, y));
    page.clientX = clientX;
    page.clientY = clientY;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        page.buttonDown = message == WM_LBUTTONDOWN;
    return true;
}

void PostKey(int virtualKey, bool down, bool repeat)
{
    // Key state is thread-wide: a key message counts even without a window.
    PostWindowMessage(CanvasWindow(), down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey),
                      KeyLParam(down, repeat));
    page.keysDown[static_cast<std::size_t>(virtualKey)] = down;
}

EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* event, void*)
{
    const int virtualKey = VirtualKeyFromBrowser(event->key, event->code);
    if (virtualKey == 0)
        return EM_FALSE;
    const bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    const bool shortcut = event->ctrlKey || event->altKey || event->metaKey;
    // A press with a modifier is the browser's shortcut (Ctrl+R, Ctrl+W) and
    // stays the browser's; a release always comes through, or a key pressed
    // before the modifier would stay down.
    if (down && shortcut)
        return EM_FALSE;
    PostKey(virtualKey, down, event->repeat != 0);
    return shortcut ? EM_FALSE : EM_TRUE;
}

EM_BOOL OnMouse(int eventType, const EmscriptenMouseEvent* event, void*)
{
    const bool leftHeld = (event->buttons & 1) != 0;
    switch (eventType) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (event->button != 0)
            return EM_FALSE;
        // A press on the canvas starts a drag, not a text selection that
        // would grow over the page as the pointer leaves the canvas.
        return PostMouse(eventType == EMSCRIPTEN_EVENT_MOUSEDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                         leftHeld ? MK_LBUTTON : 0, event->clientX, event->clientY) &&
               eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        PostMouse(WM_MOUSEMOVE, leftHeld ? MK_LBUTTON : 0, event->clientX, event->clientY);
        return EM_FALSE;
    default:
        return EM_FALSE;
    }
}

// The first finger down drags; the others are ignored until it lifts. The
// default (scrolling, the mouse events a browser makes from taps) is prevented
// on the canvas.
EM_BOOL OnTouch(int eventType, const EmscriptenTouchEvent* event, void*)
{
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& point = event->touches[i];
        if (!point.isChanged)
            continue;
        if (eventType == EMSCRIPTEN_EVENT_TOUCHSTART && page.touch < 0) {
            page.touch = point.identifier;
            PostMouse(WM_LBUTTONDOWN, MK_LBUTTON, point.clientX, point.clientY);
        } else if (point.identifier == page.touch && eventType == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            PostMouse(WM_MOUSEMOVE, MK_LBUTTON, point.clientX, point.clientY);
        } else if (point.identifier == page.touch) {  // touchend, touchcancel
            page.touch = -1;
            PostMouse(WM_LBUTTONUP, 0, point.clientX, point.clientY);
        }
    }
    return EM_TRUE;
}

void SetCallbacks()
{
    if (page.callbacksSet)
        return;
    page.callbacksSet = true;
    const char* const window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(window, nullptr, EM_FALSE, OnKey);
    // Down on the canvas; moves and the release anywhere, so that a drag that
    // leaves the canvas keeps coming while the window holds the capture.
    emscripten_set_mousedown_callback(CanvasSelector, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(window, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(window, nullptr, EM_FALSE, OnMouse);
    emscripten_set_touchstart_callback(CanvasSelector, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(CanvasSelector, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(CanvasSelector, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(CanvasSelector, nullptr, EM_FALSE, OnTouch);
    ListenForInputLoss();
}

}  // namespace

// Posts the release of every key and of the button that are down, for the
// page's listeners of ListenForInputLoss.
extern "C" EMSCRIPTEN_KEEPALIVE void ReleaseHeldInput()
{
    for (std::size_t key = 0; key < page.keysDown.size(); ++key)
        if (page.keysDown[key])
            PostKey(static_cast<int>(key), false, false);
    page.touch = -1;
    if (page.buttonDown)
        PostMouse(WM_LBUTTONUP, 0, page.clientX, page.clientY);
    page.buttonDown = false;
}

bool StartHostVideo()
{
    return true;  // the page is there
}

void StopHostVideo()
{
    // WinMain has returned, but the page stays: a window it left (after a
    // failed start) must no longer take the page's keys into a queue that
    // nobody reads.
    emscripten_html5_remove_all_event_listeners();
    StopListening();
    page.callbacksSet = false;
    page.keysDown = {};
    page.buttonDown = false;
    page.touch = -1;
}

bool HostScreenSize(int* width, int* height)
{
    *width = ScreenWidth();
    *height = ScreenHeight();
    return true;
}

bool CreateHostWindow(Win32Window* window, LPCSTR title, int, int, int clientWidth, int clientHeight, bool)
{
    // The page has one canvas: one live window at a time.
    if (page.canvasTaken ||
        emscripten_set_canvas_element_size(CanvasSelector, clientWidth, clientHeight) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    page.canvasTaken = true;
    window->live = true;
    SetCanvasShown(0);
    SetDocumentTitle(title, static_cast<int>(std::strlen(title)));
    SetCallbacks();
    return true;
}

bool ShowHostWindow(Win32Window* window)
{
    const bool wasVisible = page.canvasShown && window->live;
    SetCanvasShown(1);
    page.canvasShown = true;
    return wasVisible;
}

void DestroyHostWindow(Win32Window* window)
{
    SetCanvasShown(0);
    page.canvasShown = false;
    window->live = false;
    page.canvasTaken = false;
}

bool HostWindowLive(const Win32Window* window)
{
    return window->live;
}

void CaptureHostMouse(bool)
{
    // The moves and the release are listened for on the whole page already.
}

void ShowHostMessageBox(HWND, LPCSTR text, LPCSTR caption)
{
    if (caption == nullptr)
        caption = DefaultMessageBoxCaption;
    ShowPageDialog(text, static_cast<int>(std::strlen(text)), caption, static_cast<int>(std::strlen(caption)));
}

void PumpHostEvents()
{
    // The callbacks post as the browser delivers the events, between frames.
}

bool WaitHostEvent()
{
    // Events come only while the program yields to the browser.
    emscripten_sleep(10);
    return true;
}
