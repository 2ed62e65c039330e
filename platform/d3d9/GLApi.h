// The GL the device draws with, named once for both hosts: OpenGL 3.3 core
// through libepoxy on the desktop, WebGL 2 through Emscripten's OpenGL ES 3.0
// headers in the browser. What WebGL 2 lacks is listed here, and the device
// works around each in one place:
// - GL_BGRA uploads, read-backs and attribute sizes: A8R8G8B8 bytes are
//   reordered on the CPU (GLPixelFormat.h), and colour attributes are read as
//   RGBA bytes and swizzled in the shader (GLSLCompiler.h);
// - draws with a base vertex: the indices are rebased on the CPU (GLDevice9.cpp);
// - glClearDepth (double): glClearDepthf;
// - swap intervals and hidden fallback windows: the browser paces the frames
//   and the canvas outlives the device (GLHostWeb.cpp).
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

// glClearDepth takes a double on the desktop; WebGL 2 has only the float form.
inline void ClearDepthGL(float depth)
{
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    glClearDepth(depth);
#endif
}
