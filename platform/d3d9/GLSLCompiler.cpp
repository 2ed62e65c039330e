// Compiling shader bodies with the device's prologue, and linking programs.
#include "GLSLCompiler.h"

#include "VertexInputs.h"

#include <iterator>

namespace {

std::string VertexPrologue()
{
    std::string text = "#version 330 core\n";
    for (const VertexInput& input : VertexInputs)
        text += std::string("in ") + input.glslType + " " + input.name + ";\n";
    text += "uniform vec4 d3d_vsc[" + std::to_string(VertexShaderConstants) + "];\n";
    text += "#define main d3d_main\n";
    text += "#line 1\n";
    return text;
}

// Direct3D 9 to GL, after the body's main: y mirrored because render targets are
// stored top row first; x and y moved by half a pixel because Direct3D 9 puts
// pixel centres on integer window coordinates and GL on half-integers; x and y
// shrunk for the guard band (GLGuardBand.h); depth 0..w stretched to GL's −w..w.
constexpr const char* VertexEpilogue =
    "\n#undef main\n"
    "uniform vec4 d3d_viewportAdjust;\n"
    "void main()\n"
    "{\n"
    "    d3d_main();\n"
    "    gl_Position.y = -gl_Position.y;\n"
    "    gl_Position.xy = (gl_Position.xy + d3d_viewportAdjust.xy * gl_Position.w) * d3d_viewportAdjust.zw;\n"
    "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

std::string PixelPrologue()
{
    std::string text = "#version 330 core\n";
    text += "uniform vec4 d3d_psc[" + std::to_string(PixelShaderConstants) + "];\n";
    for (int s = 0; s < PixelShaderSamplers; ++s)
        text += "uniform sampler2D d3d_s" + std::to_string(s) + ";\n";
    text += "layout(location = 0) out vec4 out_COLOR0;\n";
    text += "#line 1\n";
    return text;
}

std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    GLsizei written = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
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
    const bool vertex = stage == GL_VERTEX_SHADER;
    const std::string prologue = vertex ? VertexPrologue() : PixelPrologue();
    const char* sources[] = {prologue.c_str(), body, vertex ? VertexEpilogue : ""};
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, static_cast<GLsizei>(std::size(sources)), sources, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) {
        log->clear();
        return shader;
    }
    *log = InfoLog(shader, false);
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
    for (GLuint location = 0; location < std::size(VertexInputs); ++location)
        glBindAttribLocation(program, location, VertexInputs[location].name);
    glLinkProgram(program);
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
    glUseProgram(program);
    for (int s = 0; s < PixelShaderSamplers; ++s)
        glUniform1i(glGetUniformLocation(program, ("d3d_s" + std::to_string(s)).c_str()), s);
    return program;
}
