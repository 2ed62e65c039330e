// Debug builds: every GL error after a device call goes to stderr, named by the
// Direct3D call that caused it.
#include "GLCheck.h"

#include "GLApi.h"

#include <cstdio>

void CheckGLErrors(const char* where)
{
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::fprintf(stderr, "d3d9: GL error 0x%04x in %s\n", error, where);
}
