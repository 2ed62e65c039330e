// Frames allocate nothing: the program's frames counted against a replaced
// global operator new, with the inflow and every obstacle on. (Allocations made
// with malloc inside the system's GL driver are not ours and not counted.)
#include <atomic>
#include <cstdlib>
#include <new>

#include "Main.h"
#include "RunningProgram.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size, std::size_t alignment)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* block = alignment <= alignof(std::max_align_t) ? std::malloc(size != 0 ? size : 1)
                                                          : std::aligned_alloc(alignment, rounded != 0 ? rounded : alignment);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

}  // namespace

// Every form of the global allocation functions, so that all of them count and
// all memory goes through malloc and free alike (a form left to the sanitizer's
// runtime would pair its own allocation with our free).
void* operator new(std::size_t size)
{
    return Allocate(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size)
{
    return Allocate(size, alignof(std::max_align_t));
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(size, static_cast<std::size_t>(alignment));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return operator new(size, alignment, std::nothrow);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

using FrameAllocationTest = RunningProgram;

TEST_F(FrameAllocationTest, HundredFramesWithEverythingOnAllocateNothing)
{
    for (int key : {'X', 'C', 'V', 'B'})
        PressKey(key);
    Frames(5);

    counting = true;
    for (int frame = 0; frame < 100; ++frame)
        application.Frame();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);

    // The counter does count: one allocation is seen.
    counting = true;
    int* volatile seen = new int(1);
    counting = false;
    delete seen;
    EXPECT_EQ(allocations.load(), 1);
}

}  // namespace
