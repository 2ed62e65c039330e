// OpenGL 3.3 core contexts on SDL windows.
#include "GLContext.h"

// The version and profile attributes apply to the next context SDL creates, so they are set just
// before SDL_GL_CreateContext rather than once for the process.
SDL_GLContext CreateGL33Context(SDL_Window* window)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    return SDL_GL_CreateContext(window);
}

SDL_Window* CreateHiddenGLWindow()
{
    return SDL_CreateWindow("d3d9", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

bool MakeGLCurrent(SDL_Window* window, SDL_GLContext context)
{
    // Both the context and the window must match: the same context current on another drawable
    // still needs SDL_GL_MakeCurrent.
    if (SDL_GL_GetCurrentContext() == context && SDL_GL_GetCurrentWindow() == window)
        return true;
    return SDL_GL_MakeCurrent(window, context) == 0;
}
