// The device's host on the desktop: SDL2 video and OpenGL 3.3 core contexts.
#include "GLApi.h"
#include "GLHost.h"
#include "HostText.h"
#include "HeapSettings.h"
#include "PresentPacer.h"
#include "Win32Sdl.h"

#include <SDL.h>

#include <new>
#include <optional>
#include <thread>

namespace {

// A GL 3.3 core context on the window, current afterwards; null when the system
// offers none (SDL_GetError says why). Only the context version and profile are
// requested: the pixel format stays the one the window was created with.
SDL_GLContext CreateGL33Context(SDL_Window* window)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    return SDL_GL_CreateContext(window);
}

// A hidden 1 × 1 GL window: a drawable to keep a context current on when there is
// no other (the adapter probe; a device whose window was destroyed).
SDL_Window* CreateHiddenGLWindow()
{
    return SDL_CreateWindow("d3d9", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

bool MakeGLCurrent(SDL_Window* window, SDL_GLContext context)
{
    if (SDL_GL_GetCurrentContext() == context && SDL_GL_GetCurrentWindow() == window)
        return true;
    return SDL_GL_MakeCurrent(window, context) == 0;
}

const char* GLString(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

}  // namespace

bool StartGLHost()
{
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void StopGLHost()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool ProbeGLHost(D3DADAPTER_IDENTIFIER9* identity, int* maxTextureSize)
{
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_Window* window = CreateHiddenGLWindow();
    if (window == nullptr)
        return false;
    bool available = false;
    if (SDL_GLContext context = CreateGL33Context(window); context != nullptr) {
        GLint major = 0;
        GLint minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        available = major > 3 || (major == 3 && minor >= 3);
        CopyText(identity->Driver, GLString(GL_VENDOR));
        CopyText(identity->Description, GLString(GL_RENDERER));
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, maxTextureSize);
        SDL_GL_DeleteContext(context);
    }
    CopyText(identity->DeviceName, SDL_GetCurrentVideoDriver());
    SDL_DestroyWindow(window);
    if (previousContext != nullptr)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    return available;
}

bool GLWindowSize(HWND window, int* width, int* height)
{
    SDL_Window* sdlWindow = GetSdlWindow(window);
    if (sdlWindow == nullptr)
        return false;
    SDL_GL_GetDrawableSize(sdlWindow, width, height);
    return true;
}

struct GLHostContext::State {
    SDL_GLContext context;
    SDL_Window* fallbackWindow;  // hidden, for the context once the application's window is gone

    // Pacing (PresentPacer.h), chosen at creation and again when the tools'
    // unpaced presentation is turned on or off.
    void ChoosePacing(SDL_Window* sdlWindow, bool unpaced);
    UINT presentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    bool pacedUnpaced = false;  // unpaced as the pacing was chosen
    PresentPacer pacer{PresentPacer::Mode::Unpaced, 0};
};

void GLHostContext::State::ChoosePacing(SDL_Window* sdlWindow, bool unpaced)
{
    pacedUnpaced = unpaced;
    if (unpaced || presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE) {
        SDL_GL_SetSwapInterval(0);
        pacer = PresentPacer(PresentPacer::Mode::Unpaced, 0);
        return;
    }
    const bool swapWaits = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode display{};
    const int displayIndex = SDL_GetWindowDisplayIndex(sdlWindow);
    const int refreshRate =
        displayIndex >= 0 && SDL_GetCurrentDisplayMode(displayIndex, &display) == 0 ? display.refresh_rate : 0;
    pacer = PresentPacer(swapWaits ? PresentPacer::Mode::SwapWaits : PresentPacer::Mode::Paced, refreshRate);
}

std::unique_ptr<GLHostContext> GLHostContext::Create(HWND window, UINT presentationInterval, bool unpaced)
{
    SDL_Window* sdlWindow = GetSdlWindow(window);
    if (sdlWindow == nullptr)
        return nullptr;
    SDL_GLContext context = CreateGL33Context(sdlWindow);
    if (context == nullptr)
        return nullptr;
    // Made now, not when the application's window goes: SDL unloads the GL
    // library with its last GL window, and under EGL (the offscreen driver) that
    // ends the display and every context on it before the device is released.
    SDL_Window* fallbackWindow = CreateHiddenGLWindow();
    std::unique_ptr<State> state(new (std::nothrow) State{context, fallbackWindow});
    if (fallbackWindow == nullptr || state == nullptr || !MakeGLCurrent(sdlWindow, context)) {
        SDL_GL_DeleteContext(context);
        if (fallbackWindow != nullptr)
            SDL_DestroyWindow(fallbackWindow);
        return nullptr;
    }
    state->presentationInterval = presentationInterval;
    state->ChoosePacing(sdlWindow, unpaced);
    std::unique_ptr<GLHostContext> host(new (std::nothrow) GLHostContext(window, nullptr));
    if (host == nullptr) {
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(fallbackWindow);
        return nullptr;
    }
    host->state = std::move(state);
    KeepHeapForFrames();
    return host;
}

GLHostContext::GLHostContext(HWND window, std::unique_ptr<State> state) : window(window), state(std::move(state)) {}

GLHostContext::~GLHostContext()
{
    if (state == nullptr)
        return;
    SDL_GL_DeleteContext(state->context);
    SDL_DestroyWindow(state->fallbackWindow);
}

bool GLHostContext::MakeCurrent()
{
    SDL_Window* sdlWindow = GetSdlWindow(window);
    return MakeGLCurrent(sdlWindow != nullptr ? sdlWindow : state->fallbackWindow, state->context);
}

bool GLHostContext::BeginPresent(int* drawableWidth, int* drawableHeight)
{
    SDL_Window* sdlWindow = GetSdlWindow(window);
    if (sdlWindow == nullptr || !MakeGLCurrent(sdlWindow, state->context))
        return false;
    SDL_GL_GetDrawableSize(sdlWindow, drawableWidth, drawableHeight);
    return true;
}

void GLHostContext::EndPresent(bool unpaced)
{
    SDL_Window* sdlWindow = GetSdlWindow(window);
    if (state->pacedUnpaced != unpaced)
        state->ChoosePacing(sdlWindow, unpaced);
    SDL_GL_SwapWindow(sdlWindow);
    if (const std::optional<PresentPacer::Clock::time_point> wake = state->pacer.AfterSwap(PresentPacer::Clock::now()))
        std::this_thread::sleep_until(*wake);
}
