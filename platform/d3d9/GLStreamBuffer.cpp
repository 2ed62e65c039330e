// One GL buffer that every draw from memory streams its data through.
#include "GLStreamBuffer.h"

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
        if (2 * size > capacity)
            capacity = 2 * size;
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        start = 0;
    }
    void* mapped = glMapBufferRange(target, static_cast<GLintptr>(start), static_cast<GLsizeiptr>(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (mapped == nullptr)
        return false;
    std::memcpy(mapped, data, size);
    if (glUnmapBuffer(target) != GL_TRUE)
        return false;
    next = start + size;
    *offset = start;
    return true;
}
