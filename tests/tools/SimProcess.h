// Running tankflow-sim from its tests as a child process: arguments, a limit on the
// size of the files it writes, its exit code, its two output streams and its peak
// memory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct SimResult {
    int exitCode = -1;   // -1 if it did not exit normally
    std::string out;     // standard output
    std::string err;     // standard error
    long peakRssKiB = 0;  // largest resident set, from the kernel's accounting
};

class SimProcess {
public:
    // Starts the tool; stdout and stderr go to files in captureFolder. A nonzero
    // fileSizeLimit caps every file the tool writes (RLIMIT_FSIZE), with SIGXFSZ
    // ignored so that the write fails with EFBIG instead of killing the tool.
    SimProcess(const std::vector<std::string>& arguments, const std::string& captureFolder,
               unsigned long fileSizeLimit = 0);
    SimResult Wait();

private:
    pid_t pid = -1;
    std::string outPath, errPath;
};

SimResult RunSim(const std::vector<std::string>& arguments, const std::string& captureFolder,
                 unsigned long fileSizeLimit = 0);

// The number of lines of text (a last line without '\n' counts too).
int LineCount(const std::string& text);
