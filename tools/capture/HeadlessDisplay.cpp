// Trying SDL's offscreen driver, then starting Xvfb.
#include "HeadlessDisplay.h"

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
#include "GLContextProbe.h"
#include "SpawnProgram.h"

namespace {

// Xvfb's screen: larger than the program's window, deep enough for 8-bit channels.
constexpr const char* XvfbScreen = "1280x1024x24";
// How long Xvfb may take to report its display number.
constexpr int XvfbStartMilliseconds = 10000;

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
