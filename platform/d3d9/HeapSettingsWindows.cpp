// The heap on Windows: nothing to keep. The C runtime's allocator there takes
// no trim or mmap thresholds, and HeapSettings.h's settings are glibc's.
#include "HeapSettings.h"

void KeepHeapForFrames() {}
