// posix_spawn with string arguments.
#include "SpawnProgram.h"

extern char** environ;

int SpawnProgram(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t& actions,
                 pid_t& process)
{
    // The copies keep the strings alive while posix_spawn reads the pointers into them.
    std::vector<std::string> copies = arguments;  // posix_spawn takes non-const strings
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // argv[0] is both the file started and the child's first argument. The child gets this
    // process's environment, and posix_spawn's error number is returned unchanged.
    return posix_spawn(&process, argv[0], &actions, nullptr, argv.data(), environ);
}
