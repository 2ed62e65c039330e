// The device's host in the browser: a WebGL 2 context on the page's canvas
// (Win32Web.h). The canvas's context is made once, with the device's attributes,
// and kept: a canvas gives the same context to every later request, so devices
// and the adapter probe share it. Presenting yields to the browser until its
// next animation frame (ASYNCIFY), so that the program's own message loop runs
// as it does on the desktop while the browser shows each frame and paces them.
#include "GLApi.h"
#include "GLHost.h"
#include "HostText.h"
#include "Win32Web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <new>

extern "C" IDirect3D9* Direct3DCreate9(UINT SDKVersion);
extern "C" void Direct3DPresentUnpaced9(BOOL unpaced);

namespace {

const Win32LinkedExport Direct3D9Exports[] = {
    {"Direct3DCreate9",         reinterpret_cast<FARPROC>(&Direct3DCreate9)},
    {"Direct3DPresentUnpaced9", reinterpret_cast<FARPROC>(&Direct3DPresentUnpaced9)},
    {nullptr,                   nullptr},
};

// The canvas's WebGL 2 context, made on first use; 0 when the browser has none.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CanvasContext()
{
    static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    static bool tried = false;
    if (!tried) {
        tried = true;
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        attributes.alpha = EM_FALSE;      // the back buffer's alpha is not the page's
        attributes.depth = EM_FALSE;      // the device draws into framebuffers of its own
        attributes.stencil = EM_FALSE;
        attributes.antialias = EM_FALSE;  // the back buffer is a renderbuffer of its own
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE made = emscripten_webgl_create_context(CanvasSelector, &attributes);
        context = made > 0 ? made : 0;
    }
    return context;
}

bool MakeCanvasContextCurrent()
{
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = CanvasContext();
    if (context == 0)
        return false;
    return emscripten_webgl_get_current_context() == context ||
           emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

// Waits for the browser's next animation frame; the browser shows the canvas
// as it was drawn before this yield.
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
});

}  // namespace

const Win32LinkedModule LinkedDirect3D9Module = {"d3d9.dll", Direct3D9Exports};

bool StartGLHost()
{
    return true;  // the page is there
}

void StopGLHost()
{
}

bool ProbeGLHost(D3DADAPTER_IDENTIFIER9* identity, int* maxTextureSize)
{
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE previous = emscripten_webgl_get_current_context();
    if (!MakeCanvasContextCurrent())
        return false;
    CopyText(identity->Driver, reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    CopyText(identity->Description, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    CopyText(identity->DeviceName, "WebGL 2");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, maxTextureSize);
    emscripten_webgl_make_context_current(previous);  // none, when none was
    return true;
}

bool GLWindowSize(HWND window, int* width, int* height)
{
    return WindowHasCanvas(window) &&
           emscripten_get_canvas_element_size(CanvasSelector, width, height) == EMSCRIPTEN_RESULT_SUCCESS;
}

// Nothing of a device's own: the canvas's context is the process's one context.
struct GLHostContext::State {};

std::unique_ptr<GLHostContext> GLHostContext::Create(HWND window, UINT, bool)
{
    if (!WindowHasCanvas(window) || !MakeCanvasContextCurrent())
        return nullptr;
    std::unique_ptr<State> state(new (std::nothrow) State);
    if (state == nullptr)
        return nullptr;
    return std::unique_ptr<GLHostContext>(new (std::nothrow) GLHostContext(window, std::move(state)));
}

GLHostContext::GLHostContext(HWND window, std::unique_ptr<State> state) : window(window), state(std::move(state)) {}

GLHostContext::~GLHostContext() = default;

bool GLHostContext::MakeCurrent()
{
    // The canvas keeps its context after its window is destroyed: no fallback.
    return MakeCanvasContextCurrent();
}

bool GLHostContext::BeginPresent(int* drawableWidth, int* drawableHeight)
{
    if (GLWindowSize(window, drawableWidth, drawableHeight) && MakeCanvasContextCurrent())
        return true;
    // Present is the program loop's only yield to the browser: a present that
    // fails still waits for the frame, or the loop would hold the tab.
    WaitForAnimationFrame();
    return false;
}

void GLHostContext::EndPresent(bool unpaced)
{
    // No swap interval: the browser shows the canvas when the program yields.
    if (unpaced)
        emscripten_sleep(0);
    else
        WaitForAnimationFrame();
}
