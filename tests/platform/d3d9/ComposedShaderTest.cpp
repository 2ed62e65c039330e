// Every shader the device composes from the scene's effect, for OpenGL 3.3 core
// and for WebGL 2 (GLSL ES 3.00), written out as the GL compiler would be given
// it and checked by Khronos' reference compiler, glslangValidator. The desktop
// tests compile the core dialect on Mesa; nothing here has a WebGL 2 compiler,
// so this is where an ES-only fault (a missing precision, a core-only function,
// a colour input left unswizzled) is caught before the browser sees it.
#include "EffectParser.h"
#include "EffectShaderText.h"
#include "GLSLSource.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ComposedShader {
    std::string fileName;  // the stage by its extension, as glslangValidator reads it
    std::string text;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<ComposedShader> ComposeEffect(const std::string& effectSource, GLSLDialect dialect)
{
    const EffectParseResult parsed = ParseEffectSource(effectSource);
    EXPECT_TRUE(parsed.errors.empty()) << FormatEffectErrors(parsed.errors);
    std::vector<ComposedShader> shaders;
    const char* const dialectName = dialect == GLSLDialect::Core330 ? "core330" : "es300";
    for (const EffectTechniqueDecl& technique : parsed.description.techniques) {
        for (const EffectPassDecl& pass : technique.passes) {
            const std::string stem = technique.name + "-pass" + std::to_string(pass.number) + "-" + dialectName;
            const std::string vertexBody =
                ComposeEffectShader(parsed.description, pass.vertexShader, EffectShaderStage::Vertex, {});
            const std::string pixelBody =
                ComposeEffectShader(parsed.description, pass.pixelShader, EffectShaderStage::Pixel, {});
            shaders.push_back({stem + ".vert", ComposeShaderSource(GLSLStage::Vertex, vertexBody.c_str(), dialect)});
            shaders.push_back({stem + ".frag", ComposeShaderSource(GLSLStage::Pixel, pixelBody.c_str(), dialect)});
        }
    }
    return shaders;
}

// glslangValidator's verdict on one shader: empty when it compiles, else its log.
std::string Validate(const ScratchFolder& folder, const ComposedShader& shader)
{
    const std::string path = folder / shader.fileName;
    const std::string logPath = path + ".log";
    std::ofstream(path, std::ios::binary) << shader.text;
    const std::string command = std::string(GLSLANG_VALIDATOR) + " '" + path + "' > '" + logPath + "' 2>&1";
    const int status = std::system(command.c_str());
    if (status == 0)
        return {};
    return "exit status " + std::to_string(status) + ":\n" + ReadFile(logPath) + "\n--- " + shader.fileName +
           " ---\n" + shader.text;
}

}  // namespace

void PrintTo(GLSLDialect dialect, std::ostream* out)
{
    *out << (dialect == GLSLDialect::Core330 ? "Core330" : "Es300");
}

namespace {

class ComposedShaderTest : public testing::TestWithParam<GLSLDialect> {};

TEST_P(ComposedShaderTest, EveryShaderOfTheSceneEffectCompiles)
{
    const std::string effect = ReadFile(TANKFLOW_SCENE_EFFECT);
    ASSERT_FALSE(effect.empty()) << "cannot read " << TANKFLOW_SCENE_EFFECT;
    const std::vector<ComposedShader> shaders = ComposeEffect(effect, GetParam());
    // Technique TStandard has passes 0 to 8, two shaders each.
    ASSERT_EQ(shaders.size(), 18u);
    // glslangValidator takes either version line; WebGL 2 only the ES one.
    const std::string version = GetParam() == GLSLDialect::Core330 ? "#version 330 core\n" : "#version 300 es\n";
    ScratchFolder folder;
    for (const ComposedShader& shader : shaders) {
        EXPECT_EQ(shader.text.rfind(version, 0), 0u) << shader.fileName;
        EXPECT_EQ(Validate(folder, shader), "") << shader.fileName;
    }
}

// The checker itself: a body with a fault is refused in both stages, so a pass
// above is glslangValidator's verdict and not a command that cannot fail.
TEST_P(ComposedShaderTest, AFaultyBodyIsRefused)
{
    ScratchFolder folder;
    const char* const body = "void main() { undefinedName = 1.0; }\n";
    EXPECT_NE(Validate(folder, {"faulty.vert", ComposeShaderSource(GLSLStage::Vertex, body, GetParam())}), "");
    EXPECT_NE(Validate(folder, {"faulty.frag", ComposeShaderSource(GLSLStage::Pixel, body, GetParam())}), "");
}

INSTANTIATE_TEST_SUITE_P(Dialects, ComposedShaderTest, testing::Values(GLSLDialect::Core330, GLSLDialect::Es300),
                         [](const testing::TestParamInfo<GLSLDialect>& info) {
                             return testing::PrintToString(info.param);
                         });

// High precision in both stages of WebGL 2. A phone's GPU runs mediump in 16
// bits, which would round the streaks' clip-space positions to a few pixels;
// SwiftShader and llvmpipe run every precision in 32, so no picture taken here
// could show the difference, and the text itself is checked.
TEST(ComposedShaderEsTest, FloatsAndIntsAreHighPrecisionInBothStages)
{
    for (const GLSLStage stage : {GLSLStage::Vertex, GLSLStage::Pixel}) {
        const std::string text = ComposeShaderSource(stage, "void main() {}\n", GLSLDialect::Es300);
        EXPECT_NE(text.find("\nprecision highp float;\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nprecision highp int;\n"), std::string::npos) << text;
    }
}

// What WebGL 2 guarantees at least: 256 vertex and 224 fragment uniform vectors.
// The vertex stage adds d3d_viewportAdjust to its register file.
static_assert(VertexShaderConstantsOf(GLSLDialect::Es300) + 1 <= 256);
static_assert(PixelShaderConstants <= 224);

}  // namespace
