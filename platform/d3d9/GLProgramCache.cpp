// The GL programs of the shader pairs drawn so far.
#include "GLProgramCache.h"

#include "GLSLCompiler.h"

#include <cstdio>

namespace {

// Looks up each element of the uniform array by name, as "array[i]". Elements the linker dropped
// come back as -1.
std::vector<GLint> ElementLocations(GLuint program, const char* array, int count)
{
    std::vector<GLint> locations(count);
    for (int i = 0; i < count; ++i)
        locations[i] = glGetUniformLocation(program, (std::string(array) + "[" + std::to_string(i) + "]").c_str());
    return locations;
}

// Builds a mask with one bit for each attribute location the linked program reads. Locations of 32
// or more cannot fit in the mask and are left out.
unsigned ActiveInputs(GLuint program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    unsigned inputs = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
        const GLint location = glGetAttribLocation(program, name);
        if (location >= 0 && location < 32)
            inputs |= 1u << location;
    }
    return inputs;
}

}  // namespace

GLShaderProgram* GLProgramCache::Find(GLuint vertexShader, GLuint pixelShader)
{
    const auto key = std::make_pair(vertexShader, pixelShader);
    auto found = programs.find(key);
    // A pair that failed to link before has name 0. It returns null again without relinking or
    // logging.
    if (found != programs.end())
        return found->second.name != 0 ? &found->second : nullptr;
    // The entry is created before linking so that a failure stays recorded under the pair.
    GLShaderProgram& program = programs[key];
    std::string log;
    program.name = LinkShaderProgram(vertexShader, pixelShader, &log);
    if (program.name == 0) {
        std::fprintf(stderr, "d3d9: a vertex and a pixel shader did not link:\n%s\n", log.c_str());
        return nullptr;
    }
    // The locations are looked up once here, after a successful link, and kept with the program.
    program.vertexConstantLocations = ElementLocations(program.name, "d3d_vsc", VertexShaderConstants);
    program.pixelConstantLocations = ElementLocations(program.name, "d3d_psc", PixelShaderConstants);
    program.viewportAdjustLocation = glGetUniformLocation(program.name, "d3d_viewportAdjust");
    program.activeInputs = ActiveInputs(program.name);
    return &program;
}

void GLProgramCache::Forget(GLuint shader)
{
    for (auto it = programs.begin(); it != programs.end();) {
        if (it->first.first == shader || it->first.second == shader) {
            // A failed entry has name 0, which glDeleteProgram ignores.
            glDeleteProgram(it->second.name);
            // erase returns the next iterator, so the loop stays valid while removing entries.
            it = programs.erase(it);
        } else {
            ++it;
        }
    }
}

void GLProgramCache::Clear()
{
    for (auto& entry : programs)
        glDeleteProgram(entry.second.name);
    programs.clear();
}
