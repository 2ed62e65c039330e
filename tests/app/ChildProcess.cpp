// Starting the program as a separate process and waiting for its end.
#include "ChildProcess.h"

#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

pid_t StartProgram(const std::string& program, const std::vector<std::string>& variables)
{
    // The caller's variables go first, ahead of everything inherited from this process.
    std::vector<std::string> all = variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        all.emplace_back(*variable);
    // These pointers point into the strings of `all`, so `all` must stay unchanged until the
    // spawn.
    std::vector<char*> environment;
    for (std::string& variable : all)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    // A copy, because the argument array needs non-const characters.
    std::string path = program;
    char* arguments[] = {path.data(), nullptr};

    pid_t process = -1;
    // posix_spawn returns a nonzero error number when it fails.
    if (posix_spawn(&process, path.c_str(), nullptr, nullptr, arguments, environment.data()) != 0)
        return -1;
    return process;
}

int WaitForExit(pid_t process, std::chrono::seconds limit)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // WNOHANG makes waitpid return 0 while the child still runs, so this polls every 20 ms.
    while (waitpid(process, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(process, SIGKILL);
            // Collects the killed child so that it leaves no zombie behind.
            waitpid(process, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // For example, SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
