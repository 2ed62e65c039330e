// The --watch lines of tankflow-sim and tankflow-capture: the process's resident
// memory as the kernel reports it, all of it and the anonymous part (heap and
// arrays, where a leak shows; file-backed pages grow whenever code runs for the
// first time), and the flow's largest speed.
#pragma once

// Writes "frame F VmRSS R kB RssAnon A kB speed S" to standard output, the memory
// read now (ResidentMemory.h; -1 for a field the system does not give) and the speed
// in cells per time step, and flushes it, so that a reader of a long run sees
// each line as its frame passes.
void PrintWatchLine(int frame, float largestSpeed);
