// Starting the program as a separate process and waiting for its end.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

// Starts `program` with the test's environment plus `variables` ("NAME=value").
// Returns the process id, or −1 when it cannot be started.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& variables = {});

// Waits for the process to end and returns its exit code (128 + signal when a
// signal ended it). After `limit` the process is killed and −1 returned.
int WaitForExit(pid_t process, std::chrono::seconds limit);
