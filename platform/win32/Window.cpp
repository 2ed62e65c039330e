// Window classes and windows: each window is a host window (WindowHost.h),
// hidden until shown, whose size is the client area.
#include "MessageQueue.h"
#include "TestSeamState.h"
#include "Window.h"
#include "WindowHead.h"
#include "WindowHost.h"

#include <algorithm>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

struct Win32Cursor {};

TestSeamState testSeams;

namespace {

// The frame and caption that AdjustWindowRect adds around a client area and that
// CreateWindowExA takes off again, in pixels. Fixed values of a classic sizable
// frame: the host places and sizes the client area; any real decoration is the window
// manager's own, outside it.
constexpr DWORD CaptionStyle     = 0x00C00000;  // WS_CAPTION
constexpr DWORD SizingFrameStyle = 0x00040000;  // WS_THICKFRAME
constexpr LONG  FrameThickness   = 8;           // left, right and bottom edges
constexpr LONG  CaptionHeight    = 23;          // title bar, above the top edge

struct WindowClass {
    std::string name;
    WNDPROC windowProcedure;
    ATOM atom;
    int windowCount;
};

// A window's record; the handle points at it. Records live until process exit,
// so a handle of a destroyed window is still safe to pass around.
struct WindowRecord : Win32Window {
    WindowClass* windowClass;
    WNDPROC windowProcedure;
    bool destroying;
};

struct WindowState {
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::vector<std::unique_ptr<WindowRecord>> windows;
    ATOM nextAtom = 0xC000;  // Win32 gives registered classes atoms from 0xC000
    HWND capture = nullptr;
    Win32Cursor arrowCursor;
};

WindowState state;

bool Failing(Win32Failure call)
{
    return testSeams.failing == call;
}

RECT FrameOf(DWORD style)
{
    RECT frame{0, 0, 0, 0};
    if ((style & SizingFrameStyle) != 0)
        frame = {FrameThickness, FrameThickness, FrameThickness, FrameThickness};
    if ((style & CaptionStyle) == CaptionStyle)
        frame.top += CaptionHeight;
    return frame;
}

WindowClass* FindClass(LPCSTR name)
{
    if (name == nullptr)
        return nullptr;
    for (const auto& windowClass : state.classes) {
        if (strcasecmp(windowClass->name.c_str(), name) == 0)  // class names ignore case in Win32
            return windowClass.get();
    }
    return nullptr;
}

WindowRecord* LiveWindow(HWND hWnd)
{
    for (const auto& window : state.windows) {
        if (window.get() == hWnd)
            return HostWindowLive(window.get()) ? window.get() : nullptr;
    }
    return nullptr;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    // Host windows show the arrow by default; the handle only has to be valid.
    if (hInstance != nullptr || lpCursorName != IDC_ARROW)
        return nullptr;
    return &state.arrowCursor;
}

ATOM RegisterClassExA(const WNDCLASSEXA* lpWndClass)
{
    if (Failing(Win32Failure::RegisterClassExA))
        return 0;
    if (lpWndClass == nullptr || lpWndClass->cbSize != sizeof(WNDCLASSEXA) ||
        lpWndClass->lpfnWndProc == nullptr || lpWndClass->lpszClassName == nullptr ||
        lpWndClass->lpszClassName[0] == '\0' || FindClass(lpWndClass->lpszClassName) != nullptr)
        return 0;
    const ATOM atom = state.nextAtom++;
    state.classes.push_back(std::make_unique<WindowClass>(
        WindowClass{lpWndClass->lpszClassName, lpWndClass->lpfnWndProc, atom, 0}));
    return atom;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    // As in Win32, a class whose windows still exist stays registered.
    WindowClass* windowClass = FindClass(lpClassName);
    if (windowClass == nullptr || windowClass->windowCount > 0)
        return FALSE;
    std::erase_if(state.classes, [&](const auto& entry) { return entry.get() == windowClass; });
    return TRUE;
}

BOOL AdjustWindowRect(RECT* lpRect, DWORD dwStyle, BOOL bMenu)
{
    if (lpRect == nullptr || bMenu)  // this layer has no menus
        return FALSE;
    const RECT frame = FrameOf(dwStyle);
    lpRect->left -= frame.left;
    lpRect->top -= frame.top;
    lpRect->right += frame.right;
    lpRect->bottom += frame.bottom;
    return TRUE;
}

int GetSystemMetrics(int nIndex)
{
    if (testSeams.screenWidth != 0 || testSeams.screenHeight != 0)
        return nIndex == SM_CXSCREEN ? testSeams.screenWidth : nIndex == SM_CYSCREEN ? testSeams.screenHeight : 0;
    int width = 0;
    int height = 0;
    if (!StartHostVideo() || !HostScreenSize(&width, &height))
        return 0;
    switch (nIndex) {
    case SM_CXSCREEN: return width;
    case SM_CYSCREEN: return height;
    default:          return 0;
    }
}

HWND CreateWindowExA(DWORD, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                     int X, int Y, int nWidth, int nHeight, HWND, HMENU, HINSTANCE, LPVOID)
{
    ++testSeams.calls.createWindow;
    testSeams.calls.lastWindow = {X, Y, X + nWidth, Y + nHeight};
    testSeams.calls.lastWindowStyle = dwStyle;
    if (Failing(Win32Failure::CreateWindowExA))
        return nullptr;
    WindowClass* windowClass = FindClass(lpClassName);
    if (windowClass == nullptr || !StartHostVideo())
        return nullptr;

    const RECT frame = FrameOf(dwStyle);
    const int clientWidth = std::max(1, nWidth - static_cast<int>(frame.left + frame.right));
    const int clientHeight = std::max(1, nHeight - static_cast<int>(frame.top + frame.bottom));
    auto record = std::make_unique<WindowRecord>();
    if (!CreateHostWindow(record.get(), lpWindowName != nullptr ? lpWindowName : "", X + frame.left,
                          Y + frame.top, clientWidth, clientHeight, (dwStyle & SizingFrameStyle) != 0))
        return nullptr;
    record->windowClass = windowClass;
    record->windowProcedure = windowClass->windowProcedure;
    record->destroying = false;
    ++windowClass->windowCount;
    state.windows.push_back(std::move(record));
    return state.windows.back().get();
}

BOOL ShowWindow(HWND hWnd, int)
{
    WindowRecord* window = LiveWindow(hWnd);
    if (window == nullptr)
        return FALSE;
    return ShowHostWindow(window) ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd)
{
    // Nothing is painted by the window itself: the device presents into it.
    return LiveWindow(hWnd) != nullptr ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hWnd)
{
    WindowRecord* window = LiveWindow(hWnd);
    if (window == nullptr || window->destroying)
        return FALSE;
    window->destroying = true;
    if (state.capture == hWnd)
        ReleaseCapture();
    window->windowProcedure(hWnd, WM_DESTROY, 0, 0);
    DestroyHostWindow(window);
    --window->windowClass->windowCount;
    DropWindowMessages(hWnd);
    return TRUE;
}

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM)
{
    ++testSeams.calls.defWindowProc;
    if (Msg == WM_CLOSE)
        DestroyWindow(hWnd);
    return 0;
}

HWND SetCapture(HWND hWnd)
{
    ++testSeams.calls.setCapture;
    const HWND previous = state.capture;
    if (LiveWindow(hWnd) == nullptr)
        return previous;
    state.capture = hWnd;
    CaptureHostMouse(true);
    return previous;
}

BOOL ReleaseCapture()
{
    ++testSeams.calls.releaseCapture;
    if (state.capture != nullptr) {
        state.capture = nullptr;
        CaptureHostMouse(false);
    }
    return TRUE;
}

HWND FindLiveWindow(bool (*matches)(const Win32Window* window, std::uintptr_t key), std::uintptr_t key)
{
    for (const auto& window : state.windows) {
        if (HostWindowLive(window.get()) && matches(window.get(), key))
            return window.get();
    }
    return nullptr;
}

HWND CaptureWindow()
{
    return state.capture;
}

LRESULT CallWindowProcedure(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const WindowRecord* window = LiveWindow(hWnd);
    return window != nullptr ? window->windowProcedure(hWnd, Msg, wParam, lParam) : 0;
}
