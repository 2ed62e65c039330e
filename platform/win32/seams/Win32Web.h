// How the Direct3D-like device finds the canvas behind a window handle, in the
// browser: the page has one canvas (id "canvas"), and it is the window. A window
// handle points at the window's record, whose first part is this public head.
// The canvas's drawing buffer is the client area; the page's style scales it to
// fit, which the layer undoes for mouse and touch positions.
#pragma once

#include "Win32.h"

struct Win32Window {
    bool live;  // false once the window has been destroyed
};

// The page's canvas, as html5.h names elements.
inline constexpr const char* CanvasSelector = "#canvas";

// True for a window that exists and has not been destroyed: its canvas may be
// drawn on.
inline bool WindowHasCanvas(HWND hWnd)
{
    return hWnd != nullptr && hWnd->live;
}

// A module linked into the program, for LoadLibraryA and GetProcAddress: the file
// name callers load it by and its entry points, ending with a null name.
struct Win32LinkedExport {
    const char* name;
    FARPROC address;
};
struct Win32LinkedModule {
    const char* fileName;
    const Win32LinkedExport* exports;
};

// The one linked module, d3d9.dll: defined by the device (GLHostWeb.cpp).
extern const Win32LinkedModule LinkedDirect3D9Module;
