// Starting a helper program (ffmpeg, Xvfb) with posix_spawn and the process's own
// environment, its arguments given as strings.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

// arguments[0] is the program's path. Returns 0 with process set, or the error
// number posix_spawn gave.
int SpawnProgram(const std::vector<std::string>& arguments, const posix_spawn_file_actions_t& actions,
                 pid_t& process);
