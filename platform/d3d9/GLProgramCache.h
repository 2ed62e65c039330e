// The GL programs of the vertex/pixel shader pairs drawn so far: linked on the
// first draw of a pair, kept until either shader goes.
#pragma once

#include "GLApi.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct GLShaderProgram {
    GLuint name = 0;
    std::vector<GLint> vertexConstantLocations;  // of d3d_vsc[i]; -1 when unused
    std::vector<GLint> pixelConstantLocations;   // of d3d_psc[i]
    std::uint64_t vertexConstantsUploadedAt = 0;
    std::uint64_t pixelConstantsUploadedAt = 0;
    GLint viewportAdjustLocation = -1;
    // The vertex inputs the linked program reads, a bit per location of
    // VertexInputs.h: draws feed only these.
    unsigned activeInputs = 0;
    float viewportAdjust[4] = {};  // as last sent
};

class GLProgramCache {
public:
    GLProgramCache() = default;
    GLProgramCache(const GLProgramCache&) = delete;
    GLProgramCache& operator=(const GLProgramCache&) = delete;

    // The program of the pair, linked now if new; null when linking fails. Draw
    // results go unexamined, so the linker's log goes to stderr, once: the
    // failure is remembered until a shader goes.
    GLShaderProgram* Find(GLuint vertexShader, GLuint pixelShader);

    // Deletes the programs that use the shader (called as it is deleted).
    void Forget(GLuint shader);

    // Deletes every program; the context must be current.
    void Clear();

private:
    std::map<std::pair<GLuint, GLuint>, GLShaderProgram> programs;  // name 0: failed to link
};
