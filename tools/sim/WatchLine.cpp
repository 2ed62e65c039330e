// A watch line, its memory read from /proc/self/status.
#include "WatchLine.h"

#include <cstdio>

void PrintWatchLine(int frame, float largestSpeed)
{
    long totalKb = -1, anonymousKb = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
                totalKb = kb;
            else if (std::sscanf(line, "RssAnon: %ld kB", &kb) == 1)
                anonymousKb = kb;
        }
        std::fclose(status);
    }
    std::printf("frame %d VmRSS %ld kB RssAnon %ld kB speed %.4f\n", frame, totalKb, anonymousKb,
                double(largestSpeed));
    std::fflush(stdout);
}
