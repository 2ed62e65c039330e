// Running tankflow-capture from its tests as a child process: arguments, extra
// environment variables, its exit code, its standard output and its standard error.
#pragma once

#include <string>
#include <vector>

struct CaptureResult {
    int exitCode = -1;  // -1 if it did not exit normally
    std::string out;    // standard output
    std::string err;    // standard error
};

// Runs program (by default the tool) with the test's environment plus variables
// ("NAME=value", replacing one of the same name) and waits for it. Standard output
// and standard error are kept in files in errFolder while it runs.
CaptureResult RunCapture(const std::vector<std::string>& arguments, const std::string& errFolder,
                         const std::vector<std::string>& variables = {},
                         const std::string& program = TANKFLOW_CAPTURE_PATH);

// The file's bytes; empty when it cannot be read.
std::string FileBytes(const std::string& path);
