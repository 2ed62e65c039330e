// The process's resident memory as the kernel reports it, for the --watch lines of
// tankflow-sim and tankflow-capture: all of it, and the anonymous part (heap and
// arrays, where a leak shows; file-backed pages grow whenever code runs for the
// first time).
#pragma once

struct ResidentMemory {
    long totalKb = -1;      // VmRSS; -1 when unknown
    long anonymousKb = -1;  // RssAnon; -1 when unknown
};

// Reads /proc/self/status; fields it cannot find stay -1.
ResidentMemory ReadResidentMemory();

// Writes "frame F VmRSS R kB RssAnon A kB speed S" to standard output, the memory
// read now and the speed in cells per time step, and flushes it, so that a reader
// of a long run sees each line as its frame passes.
void PrintWatchLine(int frame, float largestSpeed);
