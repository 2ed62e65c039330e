// The process's resident memory, as the system reports it, for the --watch lines.
#pragma once

struct ResidentMemory {
    long totalKb = -1;      // all of it; -1 when unknown
    long anonymousKb = -1;  // the anonymous part (heap and arrays); -1 when unknown
};

// Linux: VmRSS and RssAnon of /proc/self/status. Windows: the working set as the
// total; Windows counts no anonymous part of it, so that one stays -1.
ResidentMemory ReadResidentMemory();
