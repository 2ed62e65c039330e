// One GL buffer that every draw from memory streams its data through, used as a
// ring: each upload is written with glBufferSubData after the previous one, and
// when the ring is full writing starts again at 0 in the same storage. The
// storage is kept rather than orphaned: a software rasteriser gives each new
// storage fresh pages, and faulting in 5 MB of them every few frames cost more
// than the copy. GL orders a glBufferSubData after the draws that read the range
// before it, so no data a queued draw still reads is overwritten, whatever the
// driver does; the ring only spares a driver that tracks ranges a wait. No buffer
// mapping, so the same code serves WebGL 2. No GL object is made per draw; the
// buffer grows only for an upload larger than half of it.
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
    // when GL cannot give storage of that size.
    bool Upload(const void* data, std::size_t size, std::size_t alignment, std::size_t* offset);

private:
    GLenum target;
    GLuint name = 0;
    std::size_t capacity;
    std::size_t next = 0;  // first free byte
    bool storageHeld = true;  // false after GL refused new storage
};
