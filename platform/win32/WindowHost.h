// What the windows and the message queue take from the host, one implementation
// per host, chosen in CMake: WindowSdl.cpp (SDL2 on the desktop) and
// WindowWeb.cpp (the page's canvas through Emscripten's html5.h). A window's
// record starts with the host's head (Win32Sdl.h, Win32Web.h).
#pragma once

#include "Win32.h"

// Starts the host's video once; false when there is none (no display), which is
// remembered so that later calls fail fast.
bool StartHostVideo();
// Stops it at process end (called by main after WinMain returns).
void StopHostVideo();

// The primary screen's size in pixels; false when unknown.
bool HostScreenSize(int* width, int* height);

// Makes the host's window behind a record: a client area of the given size at
// (x, y), hidden until shown, with a Shift-JIS title. False when it cannot.
bool CreateHostWindow(Win32Window* window, LPCSTR title, int x, int y, int clientWidth, int clientHeight,
                      bool resizable);
// Shows and activates it; whether it was visible before.
bool ShowHostWindow(Win32Window* window);
// Closes it; the head reads as destroyed afterwards.
void DestroyHostWindow(Win32Window* window);
bool HostWindowLive(const Win32Window* window);

// Keeps the mouse messages coming while the button is held outside the window.
void CaptureHostMouse(bool capture);

// Shows a modal box with one OK button and returns when it is closed; texts are
// Shift-JIS, a null caption shows DefaultMessageBoxCaption.
void ShowHostMessageBox(HWND owner, LPCSTR text, LPCSTR caption);
inline constexpr const char* DefaultMessageBoxCaption = "Error";  // what Win32 shows for a null caption

// Turns the host's waiting events into window messages (PostWindowMessage).
void PumpHostEvents();
// Waits until an event may have come; false when none ever can.
bool WaitHostEvent();
