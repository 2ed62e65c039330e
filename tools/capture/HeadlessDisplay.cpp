// Trying SDL's offscreen driver, then starting Xvfb.
#include "HeadlessDisplay.h"

#include <SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FindOnPath.h"
#include "SpawnProgram.h"

namespace {

// Xvfb's screen: larger than the program's window, deep enough for 8-bit channels.
constexpr const char* XvfbScreen = "1280x1024x24";
// How long Xvfb may take to report its display number.
constexpr int XvfbStartMilliseconds = 10000;

// Whether SDL video, with the driver SDL_VIDEODRIVER names, gives a window with an
// OpenGL 3.3 core context, as the device asks for. On success SDL video and a
// hidden 1 × 1 window stay up until the process ends, which keeps the GL library
// loaded: unloading Mesa would leave its leaks to be reported against an unknown
// module, beyond the sanitizer's suppressions. On a failure SDL video is stopped.
bool GLContextAvailable()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_Window* window = SDL_CreateWindow("probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window != nullptr) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
            return true;
        }
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

}  // namespace

HeadlessDisplay::~HeadlessDisplay()
{
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
}

bool HeadlessDisplay::Start(std::string& error)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (GLContextAvailable()) {
        kind = "offscreen (EGL)";
        return true;
    }
    if (!StartXvfb(error))
        return false;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (GLContextAvailable())
        return true;
    error = "no OpenGL 3.3 context, neither from SDL's offscreen driver nor on " + kind;
    return false;
}

bool HeadlessDisplay::StartXvfb(std::string& error)
{
    const std::string program = FindOnPath("Xvfb");
    if (program.empty()) {
        error = "SDL's offscreen driver gives no OpenGL 3.3 context and Xvfb is not installed";
        return false;
    }
    int ends[2];
    if (pipe(ends) != 0) {
        error = std::string("cannot start Xvfb: ") + std::strerror(errno);
        return false;
    }
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    // Xvfb picks a free display and writes its number to the descriptor; it ends by
    // itself when its last client leaves, so that it does not outlive a killed run.
    const std::vector<std::string> arguments = {program, "-displayfd", std::to_string(ends[1]), "-screen", "0",
                                                XvfbScreen, "-nolisten", "tcp", "-terminate"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = SpawnProgram(arguments, actions, xvfb);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        xvfb = -1;
        error = "cannot start Xvfb: " + std::string(std::strerror(spawned));
        return false;
    }
    std::string number;
    pollfd readable{ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&readable, 1, XvfbStartMilliseconds) == 1 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (number.empty() || c != '\n') {
        error = "Xvfb did not start";
        return false;
    }
    kind = "Xvfb :" + number;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}
