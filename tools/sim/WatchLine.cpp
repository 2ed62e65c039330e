// A watch line, its memory read as the system reports it (ResidentMemory.h).
#include "WatchLine.h"

#include "ResidentMemory.h"

#include <cstdio>

void PrintWatchLine(int frame, float largestSpeed)
{
    const ResidentMemory memory = ReadResidentMemory();
    std::printf("frame %d VmRSS %ld kB RssAnon %ld kB speed %.4f\n", frame, memory.totalKb, memory.anonymousKb,
                double(largestSpeed));
    std::fflush(stdout);
}
