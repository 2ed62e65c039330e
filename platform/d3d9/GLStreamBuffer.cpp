// One GL buffer that every draw from memory streams its data through.
#include "GLStreamBuffer.h"

#include <algorithm>
#include <cstdint>

GLStreamBuffer::GLStreamBuffer(GLenum target, std::size_t initialCapacity)
    : target(target), capacity(initialCapacity)
{
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    GLint64 allocated = 0;
    glGetBufferParameteri64v(target, GL_BUFFER_SIZE, &allocated);
    storageHeld = allocated >= 0 && static_cast<std::uint64_t>(allocated) == capacity;
    if (!storageHeld)
        next = capacity;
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
        if (!storageHeld || 2 * size > capacity) {
            // The capacity changes only once GL has the storage: after a failed
            // glBufferData (out of memory) the old storage is gone too, so the
            // next upload asks again.
            const std::size_t wanted = std::max(capacity, 2 * size);
            glBufferData(target, static_cast<GLsizeiptr>(wanted), nullptr, GL_STREAM_DRAW);
            GLint64 allocated = 0;
            glGetBufferParameteri64v(target, GL_BUFFER_SIZE, &allocated);
            storageHeld = allocated >= 0 && static_cast<std::uint64_t>(allocated) == wanted;
            if (!storageHeld) {
                next = capacity;
                return false;
            }
            capacity = wanted;
        }
        start = 0;
    }
    glBufferSubData(target, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(size), data);
    next = start + size;
    *offset = start;
    return true;
}
