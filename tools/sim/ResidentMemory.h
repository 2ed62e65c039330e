// The process's resident memory as the kernel reports it, for the capture's
// watch lines: all of it, and the anonymous part (heap and arrays, where a leak
// shows; file-backed pages grow whenever code runs for the first time).
#pragma once

struct ResidentMemory {
    long totalKb = -1;      // VmRSS; -1 when unknown
    long anonymousKb = -1;  // RssAnon; -1 when unknown
};

// Reads /proc/self/status; fields it cannot find stay -1.
ResidentMemory ReadResidentMemory();
