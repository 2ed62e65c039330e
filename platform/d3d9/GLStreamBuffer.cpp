// One GL buffer that every draw from memory streams its data through.
#include "GLStreamBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

GLStreamBuffer::GLStreamBuffer(GLenum target, std::size_t initialCapacity)
    : target(target), capacity(initialCapacity)
{
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
}

GLStreamBuffer::~GLStreamBuffer()
{
    glDeleteBuffers(1, &name);
}

bool GLStreamBuffer::Upload(const void* data, std::size_t size, std::size_t alignment, std::size_t* offset)
{
    glBindBuffer(target, name);
    std::size_t start = (next + alignment - 1) / alignment * alignment;
    if (start + size > capacity) {
        // The capacity changes only once GL has the storage: after a failed
        // glBufferData (out of memory) the old size is no promise either, so the
        // next upload orphans again.
        const std::size_t wanted = std::max(capacity, 2 * size);
        glBufferData(target, static_cast<GLsizeiptr>(wanted), nullptr, GL_STREAM_DRAW);
        GLint64 allocated = 0;
        glGetBufferParameteri64v(target, GL_BUFFER_SIZE, &allocated);
        if (allocated < 0 || static_cast<std::uint64_t>(allocated) != wanted) {
            next = capacity;
            return false;
        }
        capacity = wanted;
        start = 0;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2 maps no buffers.
    glBufferSubData(target, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(size), data);
#else
    void* mapped = glMapBufferRange(target, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (mapped == nullptr)
        return false;
    std::memcpy(mapped, data, size);
    if (glUnmapBuffer(target) != GL_TRUE)
        return false;
#endif
    next = start + size;
    *offset = start;
    return true;
}
