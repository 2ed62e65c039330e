// The test program's operator new and delete, replaced (the modules it loads
// allocate through them too) so that a test can watch or fail allocations: while
// a hook is set on a thread, each allocation of that thread asks it first.
#pragma once

#include <cstddef>

// Returns true to fail the allocation (nothrow new gives null, new throws
// std::bad_alloc); caller is the code address that called operator new.
using AllocationHook = bool (*)(std::size_t size, const void* caller);

// Sets the calling thread's hook (null: none) and returns the one set before.
AllocationHook SetAllocationHook(AllocationHook hook);
