// Writes the register #defines of the effect's parameters before a shader body.
// Matrices are uploaded row by row (row i in register r+i), so mat4(c_r..c_r+3)
// is the transpose of the D3DX matrix and M * v in GLSL is Direct3D's v·M.
#include "EffectShaderText.h"

namespace {

std::string Register(const char* file, unsigned index)
{
    return std::string(file) + "[" + std::to_string(index) + "]";
}

} // namespace

std::string ComposeEffectShader(const EffectDescription& description, const EffectShaderSource& body,
                                EffectShaderStage stage, const EffectMacros& macros)
{
    const char* constants = stage == EffectShaderStage::Vertex ? "d3d_vsc" : "d3d_psc";
    std::string text;
    for (const EffectParameterDecl& parameter : description.parameters) {
        const unsigned r = parameter.registerIndex;
        switch (parameter.type) {
        case EffectParameterType::Matrix:
            text += "#define " + parameter.name + " mat4(" + Register(constants, r) + ", " +
                    Register(constants, r + 1) + ", " + Register(constants, r + 2) + ", " +
                    Register(constants, r + 3) + ")\n";
            break;
        case EffectParameterType::Vector:
            text += "#define " + parameter.name + " " + Register(constants, r) + "\n";
            break;
        case EffectParameterType::Texture:
            // Vertex shaders have no samplers in our device.
            if (stage == EffectShaderStage::Pixel)
                text += "#define " + parameter.name + " d3d_s" + std::to_string(r) + "\n";
            break;
        }
    }
    for (const auto& [name, definition] : macros)
        text += "#define " + name + " " + definition + "\n";
    if (!description.commonGlsl.body.empty())
        text += "#line " + std::to_string(description.commonGlsl.line) + "\n" + description.commonGlsl.body + "\n";
    text += "#line " + std::to_string(body.line) + "\n" + body.body + "\n";
    return text;
}
