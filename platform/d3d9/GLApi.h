// The GL the device draws with, named once for both hosts: OpenGL 3.3 core
// through libepoxy on the desktop, WebGL 2 through Emscripten's OpenGL ES 3.0
// headers in the browser. What WebGL 2 lacks is listed here, and the device
// works around each in one place:
// - GL_BGRA uploads, read-backs and attribute sizes: A8R8G8B8 bytes are
//   reordered on the CPU (GLPixelFormat.h), and colour attributes are read as
//   RGBA bytes and swizzled in the shader (GLSLCompiler.h);
// - draws with a base vertex: the indices are rebased on the CPU
//   (DrawIndicesFromBaseGL);
// - glClearDepth (double): glClearDepthf;
// - swap intervals and hidden fallback windows: the browser paces the frames
//   and the canvas outlives the device (GLHostWeb.cpp).
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// glClearDepth takes a double on the desktop; WebGL 2 has only the float form.
inline void ClearDepthGL(float depth)
{
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    glClearDepth(depth);
#endif
}

// Draws count 16-bit indices, each taken from baseVertex on, streamed through
// upload (data, size, alignment, &offset in the bound element buffer; false
// when it cannot). WebGL 2 has no base vertex: the indices are moved onto it
// on the CPU, widened because the sum may pass 65 535 (indexed draws are a
// few small ones a frame), in storage kept between draws so that frames
// allocate nothing once warm.
template <typename Upload>
bool DrawIndicesFromBaseGL(GLenum mode, const unsigned char* indices, std::uint64_t count, GLint baseVertex,
                           Upload&& upload)
{
    std::size_t offset = 0;
#ifdef __EMSCRIPTEN__
    static std::vector<GLuint> rebased;
    rebased.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint16_t index = 0;
        std::memcpy(&index, indices + 2 * i, sizeof index);
        rebased[i] = static_cast<GLuint>(index + baseVertex);
    }
    if (!upload(rebased.data(), count * sizeof(GLuint), sizeof(GLuint), &offset))
        return false;
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
#else
    if (!upload(indices, count * sizeof(std::uint16_t), sizeof(std::uint16_t), &offset))
        return false;
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(offset), baseVertex);
#endif
    return true;
}
