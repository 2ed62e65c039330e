// Replaced operator new and delete, on malloc and free, with a hook per thread.
#include "AllocationHook.h"

#include <cstdlib>
#include <new>

namespace {

// Each thread has its own hook, so a hook set on one thread never sees another thread's
// allocations.
thread_local AllocationHook hook = nullptr;

void* Allocate(std::size_t size, const void* caller) noexcept
{
    // The hook is asked before memory is taken: true fails this allocation with no call to malloc.
    if (hook != nullptr && hook(size, caller))
        return nullptr;
    // A zero-byte request asks malloc for one byte, because malloc(0) may give null, which the
    // callers would take for a failure.
    return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size, const void* caller)
{
    if (void* memory = Allocate(size, caller))
        return memory;
    throw std::bad_alloc();
}

}  // namespace

// Gives back the previous hook so that a caller can restore it afterwards.
AllocationHook SetAllocationHook(AllocationHook newHook)
{
    const AllocationHook previous = hook;
    hook = newHook;
    return previous;
}

// The return address is taken inside operator new, so it points into the code that called new.
void* operator new(std::size_t size) { return AllocateOrThrow(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, __builtin_return_address(0));
}
// Every form of delete frees with free, because every form of new allocated with malloc.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
