// One GL buffer that every draw from memory streams its data through, used as a
// ring: each upload is written after the previous one with an unsynchronised
// mapping, and when the ring is full its storage is orphaned (the driver keeps
// the old storage for draws still in flight) and writing starts again at 0. No
// GL object is made per draw; the buffer grows only for an upload larger than
// half of it.
#pragma once

#include "GLApi.h"

#include <cstddef>

class GLStreamBuffer {
public:
    GLStreamBuffer(GLenum target, std::size_t initialCapacity);
    ~GLStreamBuffer();
    GLStreamBuffer(const GLStreamBuffer&) = delete;
    GLStreamBuffer& operator=(const GLStreamBuffer&) = delete;

    // Copies size bytes into the buffer at a multiple of alignment and returns
    // that offset; the buffer is bound to its target afterwards. Returns false
    // when the driver cannot map the buffer.
    bool Upload(const void* data, std::size_t size, std::size_t alignment, std::size_t* offset);

private:
    GLenum target;
    GLuint name = 0;
    std::size_t capacity;
    std::size_t next = 0;  // first free byte
};
