// The guard band's viewport.
#include "GLGuardBand.h"

namespace {

GLint Factor(GLint size, GLint maxViewportSize)
{
    constexpr GLint LargestFactor = 4;
    // An odd size would put the grown viewport's origin on a half pixel, so that axis keeps factor
    // 1.
    if (size % 2 != 0)
        return 1;
    GLint factor = LargestFactor;
    // With size 4000 and a limit of 8192, a factor of 4 gives 16000, which is too big, so the
    // factor is halved to 2 (8000), which fits.
    while (factor > 1 && factor * size > maxViewportSize)
        factor /= 2;
    return factor;
}

}  // namespace

void GLGuardBand::SetViewport(GLint width, GLint height, const GLint maxViewportSize[2])
{
    factor[0] = Factor(width, maxViewportSize[0]);
    factor[1] = Factor(height, maxViewportSize[1]);
    // Factor 4 and width 800 put x at -1200 with a width of 3200, which keeps the target centred.
    glViewport(-(factor[0] - 1) * width / 2, -(factor[1] - 1) * height / 2, factor[0] * width, factor[1] * height);
}
