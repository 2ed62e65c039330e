// Reading the process's resident memory from /proc/self/status.
#include "ResidentMemory.h"

#include <cstdio>
#include <cstring>

// Both fields stay -1 if the file cannot be opened or lacks the line. sscanf must match the
// literal label, and the blank in the format skips any run of spaces or tabs before the number.
ResidentMemory ReadResidentMemory()
{
    ResidentMemory memory;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return memory;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        long kb = 0;
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            memory.totalKb = kb;
        else if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1)
            memory.anonymousKb = kb;
    }
    std::fclose(status);
    return memory;
}

void PrintWatchLine(int frame, float largestSpeed)
{
    // The memory is read fresh on each call, and the flush shows the line at once even when
    // standard output is piped.
    const ResidentMemory memory = ReadResidentMemory();
    std::printf("frame %d VmRSS %ld kB RssAnon %ld kB speed %.4f\n", frame, memory.totalKb, memory.anonymousKb,
                double(largestSpeed));
    std::fflush(stdout);
}
