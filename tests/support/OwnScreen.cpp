// Starting and stopping the process's own Xvfb server.
#include "OwnScreen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Larger than any window of the tests (the program's is 640 × 480 plus its
// frame, the pointer test's sits near the bottom right corner), 8 bits a channel.
constexpr const char* ScreenSize = "1280x1024x24";
// Xvfb reports its display within half a second on a quiet machine; a busy one
// gets forty times as long.
constexpr int StartMilliseconds = 20000;

// Runs in the forked child up to exec: async-signal-safe calls only.
[[noreturn]] void ExecServer(char* const arguments[], int reportFd, pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)  // the parent died before the line above
        _exit(127);
    fcntl(reportFd, F_SETFD, 0);  // Xvfb writes its display number here
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    execvp(arguments[0], arguments);
    _exit(127);
}

enum class Report { Number, TimedOut, Ended };

// Reads the line Xvfb writes once it takes connections.
Report ReadDisplayNumber(int fd, std::string& number)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartMilliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) != 1)
            return Report::TimedOut;
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return Report::Ended;  // its end of the pipe closed before the line was whole
        if (c == '\n')
            return Report::Number;
        number += c;
    }
}

}  // namespace

std::string OwnScreen::Start()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return std::string("cannot make a pipe for Xvfb: ") + std::strerror(errno);
    std::string reportFd = std::to_string(ends[1]);
    std::string program = "Xvfb", displayFd = "-displayfd", screen = "-screen", zero = "0", size = ScreenSize,
                noListen = "-nolisten", tcp = "tcp";
    char* const arguments[] = {program.data(), displayFd.data(), reportFd.data(), screen.data(), zero.data(),
                               size.data(), noListen.data(), tcp.data(), nullptr};
    const pid_t parent = getpid();
    server = fork();
    if (server == 0)
        ExecServer(arguments, ends[1], parent);
    const int forkError = errno;
    close(ends[1]);
    if (server < 0) {
        close(ends[0]);
        return std::string("cannot start Xvfb: ") + std::strerror(forkError);
    }
    std::string number;
    const Report report = ReadDisplayNumber(ends[0], number);
    close(ends[0]);
    if (report == Report::TimedOut)
        return "Xvfb did not start within " + std::to_string(StartMilliseconds / 1000) +
               " s (tools/setup.sh installs it)";
    if (report == Report::Ended) {
        // Ending or ended already: the signal is for a server that only closed the pipe.
        kill(server, SIGTERM);
        int status = 0;
        waitpid(server, &status, 0);
        server = -1;
        const std::string how = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WTERMSIG(status));
        return "Xvfb ended without starting (" + how + "; tools/setup.sh installs it)";
    }

    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    redirecting = XOpenDisplay(nullptr);
    if (redirecting == nullptr)
        return "cannot reach the test's own Xvfb at :" + number;
    int eventBase = 0, errorBase = 0;
    if (!XCompositeQueryExtension(redirecting, &eventBase, &errorBase))
        return "Xvfb has no Composite extension";
    // Automatic: the server still shows the windows on the screen as usual.
    XCompositeRedirectSubwindows(redirecting, DefaultRootWindow(redirecting), CompositeRedirectAutomatic);
    XSync(redirecting, False);
    return {};
}

OwnScreen::~OwnScreen()
{
    if (redirecting != nullptr)
        XCloseDisplay(redirecting);
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}
