// What the device needs of its host around GL: starting the host's graphics,
// probing the adapter, and one context on the application's window that draws,
// presents and paces. One implementation per host, chosen in CMake:
// - GLHostSdl.cpp, the desktop: SDL2 video, an OpenGL 3.3 core context; a hidden
//   window of the context's own keeps it current once the application's window
//   is gone; presenting swaps, paced to the display (PresentPacer.h).
// - GLHostWeb.cpp, the browser: Emscripten's html5.h, a WebGL 2 context on the
//   window's canvas without antialiasing, alpha or depth (the device draws
//   into framebuffers of its own); the canvas outlives the device, so no
//   fallback window; presenting yields to the browser, which paces frames with
//   requestAnimationFrame (no swap interval), even when it fails.
#pragma once

#include "d3d9.h"

#include <memory>

// Starts the host's graphics for the Direct3D interface's life; false when the
// host has none (no display).
bool StartGLHost();
void StopGLHost();

// Makes a context of the device's GL to report the adapter: true when one can be
// had, with its vendor (Driver), renderer (Description), the host's video driver
// (DeviceName) and GL_MAX_TEXTURE_SIZE. Leaves whatever context was current.
bool ProbeGLHost(D3DADAPTER_IDENTIFIER9* identity, int* maxTextureSize);

// The drawable size of a live window in pixels; false for a null or destroyed one.
bool GLWindowSize(HWND window, int* width, int* height);

class GLHostContext {
public:
    // A context on the window, current afterwards, presenting with the interval
    // (D3DPRESENT_INTERVAL_*) and, while unpaced is set, without pacing; null when
    // the host offers none.
    static std::unique_ptr<GLHostContext> Create(HWND window, UINT presentationInterval, bool unpaced);
    ~GLHostContext();
    GLHostContext(const GLHostContext&) = delete;
    GLHostContext& operator=(const GLHostContext&) = delete;

    // Current on the window, or on the fallback once the window is gone.
    bool MakeCurrent();

    // Current on the window with its default framebuffer's size, to draw the
    // frame into; false once the window is gone (after the host's pacing where
    // presenting is the program's only yield: the browser).
    bool BeginPresent(int* drawableWidth, int* drawableHeight);
    // Shows the frame and lets the host pace the program; unpaced as
    // Direct3DPresentUnpaced9 last set it.
    void EndPresent(bool unpaced);

    struct State;  // the host's own

private:
    GLHostContext(HWND window, std::unique_ptr<State> state);

    HWND window;
    std::unique_ptr<State> state;
};
