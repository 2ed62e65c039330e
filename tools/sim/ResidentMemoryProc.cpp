// The resident memory from /proc/self/status, on Linux.
#include "ResidentMemory.h"

#include <cstdio>

ResidentMemory ReadResidentMemory()
{
    ResidentMemory memory;
    // An unopenable file leaves both fields at -1. Each line is tried as VmRSS first, then as
    // RssAnon.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
                memory.totalKb = kb;
            else if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1)
                memory.anonymousKb = kb;
        }
        std::fclose(status);
    }
    return memory;
}
