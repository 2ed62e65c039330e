// The guard band, a workaround for Mesa's software rasteriser (llvmpipe): its
// draw module sends every line and triangle that leaves the render target down
// a slow clipping path (the demo's frame cost about 17 ms of main-thread CPU
// with it, 13 ms without). So the viewport is the render target grown by a
// factor about its centre, and the vertex epilogue (GLSLCompiler.cpp) shrinks
// x and y by the same factor: every pixel lands where it would, and primitives
// that leave the target by less than the band stay inside the clip volume and
// are drawn unclipped. The factor is a power of two so that the shrinking and
// the stretching cancel exactly, the target's size must be even so that the
// grown viewport's origin is a whole pixel, and the grown size must stay within
// GL's limit; otherwise the axis has no band (factor 1).
#pragma once

#include "GLApi.h"

class GLGuardBand {
public:
    // Sets GL's viewport for a render target of width × height;
    // maxViewportSize is GL_MAX_VIEWPORT_DIMS.
    void SetViewport(GLint width, GLint height, const GLint maxViewportSize[2]);

    // What the vertex epilogue multiplies x and y by: 1 / factor.
    float ShrinkX() const { return 1.0f / static_cast<float>(factor[0]); }
    float ShrinkY() const { return 1.0f / static_cast<float>(factor[1]); }

private:
    GLint factor[2] = {1, 1};  // the viewport's size over the render target's
};
