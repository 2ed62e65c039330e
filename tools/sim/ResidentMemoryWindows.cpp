// The resident memory on Windows: the process's working set, the pages of it in
// physical memory now, which is what VmRSS counts on Linux.
#include "ResidentMemory.h"

#include <windows.h>
#include <psapi.h>

ResidentMemory ReadResidentMemory()
{
    ResidentMemory memory;
    PROCESS_MEMORY_COUNTERS counters{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        memory.totalKb = static_cast<long>(counters.WorkingSetSize / 1024);
    return memory;
}
