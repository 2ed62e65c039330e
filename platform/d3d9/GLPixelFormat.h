// How A8R8G8B8 pixels (the bytes B, G, R, A in memory) travel to and from GL.
// Desktop GL takes and gives them as they are (GL_BGRA with
// GL_UNSIGNED_INT_8_8_8_8_REV). WebGL 2 knows only R, G, B, A bytes, so there the
// red and blue bytes are swapped on the CPU: into a copy before an upload, in
// place after a read-back.
#pragma once

#include "GLApi.h"

#include <cstddef>
#include <utility>

#ifdef __EMSCRIPTEN__
constexpr GLenum ArgbPixelFormat = GL_RGBA;
constexpr GLenum ArgbPixelType   = GL_UNSIGNED_BYTE;
constexpr bool   ArgbSwappedOnCpu = true;
constexpr GLint  ColorAttributeSize = 4;  // and swizzled in the shader (GLSLSource.h)
#else
constexpr GLenum ArgbPixelFormat = GL_BGRA;
constexpr GLenum ArgbPixelType   = GL_UNSIGNED_INT_8_8_8_8_REV;
constexpr bool   ArgbSwappedOnCpu = false;
constexpr GLint  ColorAttributeSize = GL_BGRA;
#endif

// Exchanges the first and third byte of each of pixelCount four-byte pixels.
inline void SwapRedAndBlue(unsigned char* pixels, std::size_t pixelCount)
{
    for (std::size_t i = 0; i < pixelCount; ++i)
        std::swap(pixels[4 * i], pixels[4 * i + 2]);
}
