// Replaces the aligned nothrow operator new of the test program (the grid's only
// allocator) with one that fails on request and otherwise forwards to the
// throwing version, so the matching operator delete still frees what it returns.
#include "FailingAllocation.h"

#include <cstddef>
#include <new>

namespace {
int allocationsUntilFailure = 0;
}

void FailAlignedAllocation(int number)
{
    allocationsUntilFailure = number;
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    if (allocationsUntilFailure > 0 && --allocationsUntilFailure == 0) return nullptr;
    try {
        return ::operator new(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
