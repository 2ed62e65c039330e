// Runs child processes: programs of the test folder, for what happens at process
// level (the entry point, message boxes without a display), and X tools (xdotool).
#pragma once

#include <cstdio>
#include <limits.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ChildResult {
    int exitCode;        // -1 when the child did not exit normally
    std::string output;  // standard output and standard error together
};

// The folder of the running test executable, with a trailing slash.
inline std::string TestExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    return folder.substr(0, folder.rfind('/') + 1);
}

// Runs a shell command and collects what it prints.
inline ChildResult RunCommand(const std::string& command)
{
    ChildResult result{-1, {}};
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[256];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, count);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// Runs "<environment> <test folder>/<program> <arguments>".
inline ChildResult RunChild(const std::string& environment, const std::string& program, const std::string& arguments)
{
    return RunCommand("env " + environment + " '" + TestExecutableFolder() + program + "' " + arguments);
}
