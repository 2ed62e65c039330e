// The Win32 calls, types and constants tankflow uses, with Win32's names, argument
// order and values, implemented on SDL2 for Linux and for Windows, and on
// Emscripten's html5.h in the browser (differences at the end of the list below).
// On Windows these are our own declarations, not the system's: the real
// <windows.h> is included only by the layer's Windows-only files
// (ModuleLoaderWindows.cpp, ShiftJisWindows.cpp), never beside this header,
// whose names it would clash with.
//
// Implemented: window classes and windows (hidden until shown, resizable), one
// thread-wide message queue fed from SDL's events, left-button mouse messages and
// mouse capture, key messages for letters and digits with the key state that
// GetKeyState reports, modal message boxes, and loading modules at run time.
//
// Where it differs from Win32:
// - Window frame: SDL's window size is its client size. AdjustWindowRect and
//   CreateWindowExA agree on a fixed frame (see Window.cpp), so a window created
//   with the outer size AdjustWindowRect gives has exactly the requested client area.
// - Messages: only the ones below exist. The message filters of PeekMessageA and
//   GetMessageA (window, first, last) are ignored: the queue is read as a whole.
//   TranslateMessage makes no character messages. MSG has no time or cursor
//   position (nothing reads them; the position cost an X round trip per message).
// - DestroyWindow sends WM_DESTROY to the window procedure, then closes the SDL
//   window; the handle stays safe to pass around (calls on it fail) until exit.
// - ShowWindow shows the window whatever the command; there is no hiding call.
// - Letter keys give their virtual keys by the layout's symbol, and by the key's
//   position where the layout has no Latin letters (Cyrillic, Greek), as Windows
//   names them there.
// - Texts: every ANSI text is Shift-JIS (code page 932) and is converted to UTF-8.
// - LoadLibraryA loads "<name without .dll>.so" from the running executable's own
//   folder only, never from the current folder, LD_LIBRARY_PATH or the system's
//   library path: Windows' search order would let a d3d9.dll planted in the
//   current folder run in the program. The folder is the one /proc/self/exe
//   names, with symbolic links resolved: installed, the programs live beside
//   d3d9.so in /usr/lib/tankflow and /usr/bin holds links to them, so the
//   installed program finds its module as the build tree's does (bin/), with
//   no path built in.
// - On Windows, LoadLibraryA("d3d9.dll") loads the file d3d9.dll of the
//   executable's folder (GetModuleFileNameW) by its full path, never Windows'
//   own d3d9.dll: with a full path the loader searches nothing else, not the
//   system folder, PATH or the current folder; d3d9.dll is not one of the
//   KnownDLLs that the system maps whatever the path; and no module of that
//   name is in the process before, since nothing we link imports it (SDL is
//   built without its Direct3D renderer), so the loader cannot hand back one
//   already loaded. The system's module would not work anyway: the renderer
//   calls our Direct3DCreate9 through our interfaces, not Direct3D's. (Wine
//   alone prefers its built-in d3d9 even to a full path: run under Wine with
//   WINEDLLOVERRIDES=d3d9=n.) Code page 932 is converted by Windows' own
//   tables (MultiByteToWideChar) in place of iconv.
// - Message boxes can be intercepted by tests: see SetMessageBoxHook below. Builds
//   configured with TANKFLOW_TEST_SEAMS=ON (the presets that build the tests, not
//   a plain configure) also log them to the file named by the environment
//   variable TANKFLOW_MESSAGEBOX_LOG instead of showing them (MessageBoxLog.h).
// - The layer owns the process's main(), which calls the application's WinMain
//   (target tankflow_win32_main).
// - In the browser: the page's one canvas (id "canvas") is the only window; its
//   drawing buffer is the client area, which the page may scale (positions are
//   taken back to client pixels); the title goes to the document's title and
//   the page's heading. Keys come from the page (the key's character, else its
//   position, as above); a left-button drag, or one finger's, gives the mouse
//   messages, and moves and the release are seen on the whole page, so capture
//   needs nothing more. GetMessageA waits by yielding to the browser. Message
//   boxes are the page's <dialog id="message-box">, waited for by yielding
//   (ASYNCIFY), never logged. LoadLibraryA finds modules linked into the program
//   by file name ("d3d9.dll"); nothing is loaded at run time. GetSystemMetrics
//   gives the screen's size in CSS pixels; window positions mean nothing.
#pragma once

#include <cstdint>

// Calling conventions mean nothing on Linux.
#define WINAPI
#define CALLBACK

// Scalar types, with Win32's widths.
using BOOL    = int;
using BYTE    = std::uint8_t;
using WORD    = std::uint16_t;
using DWORD   = std::uint32_t;
using UINT    = unsigned int;
using LONG    = std::int32_t;
using SHORT   = std::int16_t;
using ATOM    = WORD;
using LPVOID  = void*;
using LPSTR   = char*;
using LPCSTR  = const char*;
using WPARAM  = std::uintptr_t;
using LPARAM  = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE  = 1;

// Handles: opaque pointers. A window handle points at the window's record, whose
// head is public in Win32Sdl.h; the others are never dereferenced by callers.
struct Win32Window;
struct Win32Module;
struct Win32Cursor;
struct Win32Icon;
struct Win32Brush;
struct Win32Menu;
using HWND      = Win32Window*;
using HMODULE   = Win32Module*;
using HINSTANCE = HMODULE;
using HCURSOR   = Win32Cursor*;
using HICON     = Win32Icon*;
using HBRUSH    = Win32Brush*;
using HMENU     = Win32Menu*;

// An entry point found by GetProcAddress; cast it to its real type before calling.
// Win32's returns INT_PTR; void() is the type compilers accept as a generic function
// pointer, so the cast needs no warning suppressed.
using FARPROC = void (*)();

// The window procedure of a class.
using WNDPROC = LRESULT (*)(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Points and rectangles, in pixels.
struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// The message record.
struct MSG {
    HWND   hwnd;
    UINT   message;
    WPARAM wParam;
    LPARAM lParam;
};

// The window class record.
struct WNDCLASSEXA {
    UINT      cbSize;  // sizeof(WNDCLASSEXA)
    UINT      style;
    WNDPROC   lpfnWndProc;
    int       cbClsExtra;
    int       cbWndExtra;
    HINSTANCE hInstance;
    HICON     hIcon;
    HCURSOR   hCursor;
    HBRUSH    hbrBackground;
    LPCSTR    lpszMenuName;
    LPCSTR    lpszClassName;
    HICON     hIconSm;
};

// Window messages. Mouse messages carry the cursor in client pixels in lParam:
// x in the low word, y in the high word, each a signed 16-bit value.
// Key messages carry the virtual-key code in wParam.
constexpr UINT WM_DESTROY     = 0x0002;
constexpr UINT WM_CLOSE       = 0x0010;
constexpr UINT WM_QUIT        = 0x0012;
constexpr UINT WM_KEYDOWN     = 0x0100;
constexpr UINT WM_KEYUP       = 0x0101;
constexpr UINT WM_MOUSEMOVE   = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP   = 0x0202;

// Mouse-message wParam flag: the left button is down.
constexpr WPARAM MK_LBUTTON = 0x0001;

// Window style: caption, system menu, sizing frame, minimise and maximise boxes.
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// Class style: one device context shared by the class's windows.
constexpr UINT CS_CLASSDC = 0x0040;

// ShowWindow command.
constexpr int SW_SHOWDEFAULT = 10;

// System colour index; a class's background brush is the index + 1.
constexpr int COLOR_WINDOW = 5;

// GetSystemMetrics indices: the primary display's size in pixels.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// PeekMessageA options.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE   = 0x0001;

// MessageBoxA: the one-button type and its result.
constexpr UINT MB_OK = 0x00000000;
constexpr int  IDOK  = 1;

// The arrow cursor's resource id, as LoadCursorA takes it.
inline const LPCSTR IDC_ARROW = reinterpret_cast<LPCSTR>(std::uintptr_t{32512});

// Modules.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);  // only null (the process itself)
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL    FreeLibrary(HMODULE hLibModule);

// Window classes and windows.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);  // IDC_ARROW only
ATOM    RegisterClassExA(const WNDCLASSEXA* lpWndClass);
BOOL    UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
BOOL    AdjustWindowRect(RECT* lpRect, DWORD dwStyle, BOOL bMenu);
int     GetSystemMetrics(int nIndex);
HWND    CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                        int X, int Y, int nWidth, int nHeight,
                        HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
BOOL    ShowWindow(HWND hWnd, int nCmdShow);
BOOL    UpdateWindow(HWND hWnd);
BOOL    DestroyWindow(HWND hWnd);

// The message loop.
BOOL    PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL    GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL    TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageA(const MSG* lpMsg);
void    PostQuitMessage(int nExitCode);
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Mouse capture.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();

// Key state: bit 0x80 of the result is set while the key is down, as of the last
// key message taken from the queue. Letters' codes are their upper-case ASCII codes.
SHORT GetKeyState(int nVirtKey);

// Message boxes: Shift-JIS text and caption; a null caption shows "Error".
int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

// The application's entry point, called by the layer's main().
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

// Our addition, for tests: while a hook is set, MessageBoxA shows nothing, calls
// the hook with its arguments unchanged and returns the hook's result. Pass null
// to remove it. Returns the hook that was set before.
using MessageBoxHook = int (*)(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
