// Starting tankflow-capture with posix_spawn.
#include "CaptureProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

// The calling process's environment, copied into the child's except where a given variable
// replaces an entry.
extern char** environ;

CaptureResult RunCapture(const std::vector<std::string>& arguments, const std::string& errFolder,
                         const std::vector<std::string>& variables, const std::string& program)
{
    std::vector<std::string> environment = variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        // The name keeps its '=', so "PATH=" does not replace "PATHX=…". An entry without '='
        // gives an empty name (npos + 1 is 0), which every variable starts with, so it is dropped
        // whenever variables is non-empty.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& set : variables)
            replaced = replaced || set.starts_with(name);
        if (!replaced)
            environment.push_back(entry);
    }
    // These pointers point into environment's and all's strings, which must stay alive and
    // unresized until posix_spawn has returned.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string outPath = errFolder + "/capture.out";
    const std::string errPath = errFolder + "/capture.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The files are opened in the child, truncated, and read by the parent only after waitpid, so
    // no pipe can fill up and block the child.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    CaptureResult result;
    // posix_spawn does not search PATH, so program must be a path. If the spawn fails, exitCode
    // stays -1 and the outputs read below come out empty or stale.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        // A child ended by a signal leaves exitCode at -1.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = FileBytes(outPath);
    result.err = FileBytes(errPath);
    // Deleting the files leaves errFolder with only what the program itself wrote, which the tool
    // tests check entry by entry.
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}
