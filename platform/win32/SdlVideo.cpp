// Starting and stopping SDL's video subsystem.
#include "SdlVideo.h"

#include <SDL.h>

namespace {

enum class VideoState { NotTried, Running, Failed, Stopped };
VideoState videoState = VideoState::NotTried;

}  // namespace

bool EnsureSdlVideo()
{
    if (videoState == VideoState::NotTried) {
        // Ctrl-C must end the process as usual, not arrive as an SDL_QUIT event that
        // no window message stands for.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A click that activates a window reaches it, as in Win32; SDL on X11 would
        // drop a click that comes within 10 ms of the focus event.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        videoState = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? VideoState::Running : VideoState::Failed;
    }
    return videoState == VideoState::Running;
}

bool SdlVideoRunning()
{
    return videoState == VideoState::Running;
}

void StopSdlVideo()
{
    if (videoState == VideoState::Running) {
        SDL_Quit();
        videoState = VideoState::Stopped;
    }
}
