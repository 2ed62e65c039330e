// C++17's std::aligned_alloc for the Windows build, whose C runtime has none
// (its aligned blocks need a free of their own, where the program's callers use
// std::free). Included ahead of every source of the Windows build. 64-bit
// Windows' malloc aligns every block to 16 bytes: alignments up to that are
// malloc's own; a larger one fails as aligned_alloc may, with a null pointer.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace std {

inline void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    constexpr std::size_t MallocAlignment = 16;
    if (alignment == 0 || alignment > MallocAlignment || (alignment & (alignment - 1)) != 0 ||
        size % alignment != 0) {
        errno = EINVAL;
        return nullptr;
    }
    return std::malloc(size);
}

}  // namespace std
