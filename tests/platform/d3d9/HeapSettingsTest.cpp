// The heap settings a device makes, seen in what glibc does with them: with the
// top pad raised, the heap grows by at least that much whenever it must grow;
// where the user chose the pad in the environment, the device leaves it alone.
// Each case runs in a child process of its own, since the settings hold for the
// whole process.
#include "HeapSettings.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::size_t RaisedTopPad = 16u << 20;
constexpr int DefaultTopPad = 128 << 10;  // glibc's

// How much glibc's main heap grows when it first has to.
std::size_t HeapGrowth()
{
    std::vector<void*> blocks;
    const std::size_t before = mallinfo2().arena;
    std::size_t after = before;
    while (after == before && blocks.size() < 4096) {
        blocks.push_back(std::malloc(64u << 10));  // below glibc's smallest mmap threshold
        after = mallinfo2().arena;
    }
    for (void* block : blocks)
        std::free(block);
    return after - before;
}

struct HeapCase {
    const char* name;
    const char* variable;  // set before the device's settings, or null
    const char* value;
    bool padRaised;
};

}  // namespace

TEST(HeapSettingsTest, TopPadRaisedUnlessTheUserChoseIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes no glibc settings";
#endif
    const HeapCase cases[] = {
        {"nothing chosen", nullptr, nullptr, true},
        {"MALLOC_TOP_PAD_ chosen", "MALLOC_TOP_PAD_", "0", false},
        {"the top pad's tunable chosen", "GLIBC_TUNABLES", "glibc.malloc.top_pad=0", false},
        {"another tunable chosen", "GLIBC_TUNABLES", "glibc.malloc.arena_max=1", true},
    };
    for (const HeapCase& heapCase : cases) {
        SCOPED_TRACE(heapCase.name);
        EXPECT_EXIT(
            {
                // As at the start of a process whose environment says nothing:
                // a device made earlier in this one raised the pad already.
                mallopt(M_TOP_PAD, DefaultTopPad);
                unsetenv("MALLOC_TOP_PAD_");
                unsetenv("GLIBC_TUNABLES");
                if (heapCase.variable != nullptr)
                    setenv(heapCase.variable, heapCase.value, 1);
                KeepHeapForFrames();
                const std::size_t growth = HeapGrowth();
                std::fprintf(stderr, "heap grew by %zu bytes\n", growth);
                std::_Exit((growth >= RaisedTopPad) == heapCase.padRaised ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "heap grew by");
    }
}
