// Compiling shader bodies with the device's prologue, and linking programs.
#include "GLSLCompiler.h"

#include "VertexInputs.h"

#include <iterator>

namespace {

// Reads a shader's or a program's info log. The reported length includes the terminating null, so
// the string is cut back to the characters actually written.
std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    GLsizei written = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // A length of zero or less gives an empty string.
    std::string log(length > 0 ? length : 0, '\0');
    if (program)
        glGetProgramInfoLog(object, length, &written, log.data());
    else
        glGetShaderInfoLog(object, length, &written, log.data());
    log.resize(written);
    return log;
}

}  // namespace

GLuint CompileShaderBody(GLenum stage, const char* body, std::string* log)
{
    // Any stage other than GL_VERTEX_SHADER is composed as a pixel shader.
    const std::string source = ComposeShaderSource(
        stage == GL_VERTEX_SHADER ? GLSLStage::Vertex : GLSLStage::Pixel, body, DeviceDialect);
    const char* text = source.c_str();
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) {
        log->clear();
        return shader;
    }
    *log = InfoLog(shader, false);
    // This makes sure a failed compile always comes back with some text in the log.
    if (log->empty())
        *log = "the shader did not compile and the compiler gave no log\n";
    glDeleteShader(shader);
    return 0;
}

GLuint LinkShaderProgram(GLuint vertexShader, GLuint pixelShader, std::string* log)
{
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, pixelShader);
    // Locations only take effect if they are bound before linking. Binding location i to
    // VertexInputs[i] makes each location the index that the activeInputs bits refer to.
    for (GLuint location = 0; location < std::size(VertexInputs); ++location)
        glBindAttribLocation(program, location, AttributeName(VertexInputs[location], DeviceDialect).c_str());
    glLinkProgram(program);
    // Detaching after the link leaves the program usable and lets each shader be deleted on its
    // own.
    glDetachShader(program, vertexShader);
    glDetachShader(program, pixelShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        *log = InfoLog(program, true);
        glDeleteProgram(program);
        return 0;
    }
    log->clear();
    // glUniform1i sets uniforms on the current program, so the program is bound here and stays
    // bound afterwards.
    glUseProgram(program);
    // Sampler d3d_sN reads texture unit N. A sampler the body does not use has location -1, which
    // glUniform1i ignores.
    for (int s = 0; s < PixelShaderSamplers; ++s)
        glUniform1i(glGetUniformLocation(program, ("d3d_s" + std::to_string(s)).c_str()), s);
    return program;
}
