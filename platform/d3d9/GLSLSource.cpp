// The device's prologue and epilogue around shader bodies.
#include "GLSLSource.h"

namespace {

bool SwizzledInput(const VertexInput& input, GLSLDialect dialect)
{
    return dialect == GLSLDialect::Es300 && input.usage == D3DDECLUSAGE_COLOR;
}

std::string VersionLines(GLSLDialect dialect)
{
    if (dialect == GLSLDialect::Core330)
        return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

std::string VertexPrologue(GLSLDialect dialect)
{
    std::string text = VersionLines(dialect);
    for (const VertexInput& input : VertexInputs) {
        text += std::string("in ") + input.glslType + " " + AttributeName(input, dialect) + ";\n";
        if (SwizzledInput(input, dialect))
            text += std::string("#define ") + input.name + " (" + AttributeName(input, dialect) + ".bgra)\n";
    }
    text += "uniform vec4 d3d_vsc[" + std::to_string(VertexShaderConstantsOf(dialect)) + "];\n";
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

std::string PixelPrologue(GLSLDialect dialect)
{
    std::string text = VersionLines(dialect);
    text += "uniform vec4 d3d_psc[" + std::to_string(PixelShaderConstants) + "];\n";
    for (int s = 0; s < PixelShaderSamplers; ++s)
        text += "uniform sampler2D d3d_s" + std::to_string(s) + ";\n";
    text += "layout(location = 0) out vec4 out_COLOR0;\n";
    text += "#line 1\n";
    return text;
}

}  // namespace

std::string ComposeShaderSource(GLSLStage stage, const char* body, GLSLDialect dialect)
{
    if (stage == GLSLStage::Vertex)
        return VertexPrologue(dialect) + body + VertexEpilogue;
    return PixelPrologue(dialect) + body;
}

std::string AttributeName(const VertexInput& input, GLSLDialect dialect)
{
    return SwizzledInput(input, dialect) ? std::string("d3d_") + input.name : std::string(input.name);
}
