// Probing SDL video for the device's GL context.
#include "GLContextProbe.h"

#include <SDL.h>

bool GLContextAvailable()
{
    // The hint is set before video starts, so SDL installs no signal handlers of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window != nullptr) {
        // The attributes apply to the next context made, so they are set before
        // SDL_GL_CreateContext.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
            // The probe's context is released, but the window and SDL video stay up.
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
            return true;
        }
        SDL_DestroyWindow(window);
    }
    // Only a failed probe reaches this point, and it stops SDL video again.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}
