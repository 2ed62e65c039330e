// glibc's heap kept from shrinking and growing again every frame.
#include "HeapSettings.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace {

struct HeapSetting {
    int parameter;
    const char* variable;  // as glibc reads it at start
    const char* tunable;   // within GLIBC_TUNABLES
    int value;
};

// 32 MiB is the largest mmap threshold glibc takes on 64-bit systems.
constexpr HeapSetting HeapSettings[] = {
    {M_TRIM_THRESHOLD, "MALLOC_TRIM_THRESHOLD_", "glibc.malloc.trim_threshold", 64 << 20},
    {M_TOP_PAD,        "MALLOC_TOP_PAD_",        "glibc.malloc.top_pad",        16 << 20},
    {M_MMAP_THRESHOLD, "MALLOC_MMAP_THRESHOLD_", "glibc.malloc.mmap_threshold", 32 << 20},
};

bool ChosenByUser(const HeapSetting& setting)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return std::getenv(setting.variable) != nullptr ||
           (tunables != nullptr && std::strstr(tunables, setting.tunable) != nullptr);
}

}  // namespace

void KeepHeapForFrames()
{
    for (const HeapSetting& setting : HeapSettings)
        if (!ChosenByUser(setting))
            mallopt(setting.parameter, setting.value);
}
