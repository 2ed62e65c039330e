// The effect source parser: the structure of a good source, and an error naming
// the right line for each kind of malformed source.
#include "CaseName.h"
#include "EffectParser.h"

#include <gtest/gtest.h>

namespace {

const char* const GoodEffect = R"(// scene effect
float4x4 matWorldViewProj;   /* 4 registers */
float4   eyePosition;
texture  baseTexture;
float4x4 matWorld;
texture  detailTexture;

glsl <<<
vec4 Tint(vec4 c) { return c; }
>>>;

technique TStandard
{
    pass 0
    {
        VertexShader = <<<
void main() { gl_Position = matWorldViewProj * in_POSITION0; }
>>>;
        PixelShader = <<<void main() { out_COLOR0 = vec4(1); }>>>;
    }
    pass 8 { PixelShader = <<<P8>>>; VertexShader = <<<V8>>>; }
}
technique TOther { pass 3 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; } }
)";

TEST(EffectParserTest, GoodSourceGivesParametersRegistersTechniquesAndPasses)
{
    const EffectParseResult result = ParseEffectSource(GoodEffect);
    ASSERT_TRUE(result.errors.empty()) << FormatEffectErrors(result.errors);
    const EffectDescription& effect = result.description;

    // Textures count samplers apart from the constant registers. A matrix takes 4 registers and a
    // vector 1, so matWorldViewProj is c0..c3, eyePosition c4 and matWorld c5..c8, while the two
    // textures get samplers 0 and 1.
    struct Expected {
        const char* name;
        EffectParameterType type;
        int line;
        unsigned registerIndex;
    };
    const Expected parameters[] = {
        {"matWorldViewProj", EffectParameterType::Matrix,  2, 0},
        {"eyePosition",      EffectParameterType::Vector,  3, 4},
        {"baseTexture",      EffectParameterType::Texture, 4, 0},
        {"matWorld",         EffectParameterType::Matrix,  5, 5},
        {"detailTexture",    EffectParameterType::Texture, 6, 1},
    };
    ASSERT_EQ(effect.parameters.size(), std::size(parameters));
    for (size_t i = 0; i < std::size(parameters); ++i) {
        EXPECT_EQ(effect.parameters[i].name, parameters[i].name);
        EXPECT_EQ(effect.parameters[i].type, parameters[i].type);
        EXPECT_EQ(effect.parameters[i].line, parameters[i].line);
        EXPECT_EQ(effect.parameters[i].registerIndex, parameters[i].registerIndex);
    }
    // 4 + 1 + 4 = 9 constant registers; textures add none.
    EXPECT_EQ(effect.constantRegisterCount, 9u);

    // The body keeps the newline right after <<< and the one before >>>, and its line is that of
    // the <<<.
    EXPECT_EQ(effect.commonGlsl.body, "\nvec4 Tint(vec4 c) { return c; }\n");
    EXPECT_EQ(effect.commonGlsl.line, 8);

    ASSERT_EQ(effect.techniques.size(), 2u);
    const EffectTechniqueDecl& standard = effect.techniques[0];
    EXPECT_EQ(standard.name, "TStandard");
    ASSERT_EQ(standard.passes.size(), 2u);
    EXPECT_EQ(standard.passes[0].number, 0u);
    EXPECT_EQ(standard.passes[0].line, 14);
    EXPECT_EQ(standard.passes[0].vertexShader.body,
              "\nvoid main() { gl_Position = matWorldViewProj * in_POSITION0; }\n");
    EXPECT_EQ(standard.passes[0].vertexShader.line, 16); // the rest of the <<< line is the body's first line
    EXPECT_EQ(standard.passes[0].pixelShader.body, "void main() { out_COLOR0 = vec4(1); }");
    // A body with no newline is taken verbatim, on the line of its <<<.
    EXPECT_EQ(standard.passes[0].pixelShader.line, 19);
    EXPECT_EQ(standard.passes[1].number, 8u);
    EXPECT_EQ(standard.passes[1].vertexShader.body, "V8");
    EXPECT_EQ(standard.passes[1].pixelShader.body, "P8");
    EXPECT_EQ(effect.techniques[1].name, "TOther");
    EXPECT_EQ(effect.techniques[1].passes.at(0).number, 3u);
}

// Each error becomes `effect(line): error: message` followed by a newline, in the order given.
TEST(EffectParserTest, ListingHasOneLinePerError)
{
    EXPECT_EQ(FormatEffectErrors({{3, "first"}, {12, "second"}}),
              "effect(3): error: first\neffect(12): error: second\n");
}

struct MalformedCase {
    const char* what;
    std::string source;
    int line;
    const char* message; // a part of the message
};

// The good effect cut off inside the pixel shader block of pass 0, and right
// after that block.
std::string TruncatedInBlock()
{
    const std::string good = GoodEffect;
    return good.substr(0, good.find("PixelShader = <<<void") + 20);
}

std::string TruncatedInPass()
{
    const std::string good = GoodEffect;
    return good.substr(0, good.find("}>>>;") + 5);
}

const MalformedCase MalformedCases[] = {
    {"empty source",             "",                                                    1, "no technique"},
    {"parameters only",          "float4 a;\n\nfloat4 b;\n",                            4, "no technique"},
    {"truncated in a block",     TruncatedInBlock(),                                   19, "unterminated <<< block"},
    {"truncated in a pass",      TruncatedInPass(),                                    19, "pass 0 opened on line 15 is not closed"},
    {"binary garbage",           std::string("float4 a;\n\x01\xff\x80garbage", 17),    2, "unexpected byte 0x01"},
    {"NUL byte outside a block", std::string("float4 a;\0", 10),                        1, "unexpected byte 0x00"},
    {"NUL byte inside a block",  std::string("glsl <<<\n\n a\0 >>>;", 18),              3, "NUL byte"},
    {"missing closing brace",    "technique T {\n pass 0 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; }\n",
                                                                                        3, "technique 'T' opened on line 1 is not closed"},
    {"extra closing brace",      "technique T { pass 0 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; } }\n}\n",
                                                                                        2, "expected a parameter, 'glsl' or 'technique', found '}'"},
    {"pass number twice",        "technique T {\n pass 1 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; }\n"
                                 " pass 1 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; }\n}",
                                                                                        3, "pass 1 is already defined on line 2"},
    {"missing pixel shader",     "technique T {\n\n pass 2 { VertexShader = <<<v>>>; }\n}",
                                                                                        3, "pass 2 has no PixelShader"},
    {"missing vertex shader",    "technique T { pass 2 {\nPixelShader = <<<p>>>; } }", 1, "pass 2 has no VertexShader"},
    {"shader set twice",         "technique T { pass 0 { VertexShader = <<<v>>>;\nVertexShader = <<<w>>>;"
                                 " PixelShader = <<<p>>>; } }",                         2, "VertexShader of pass 0 is already set on line 1"},
    {"technique without pass",   "\ntechnique T { }",                                   2, "technique 'T' has no pass"},
    {"technique twice",          "technique T { pass 0 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; } }\n"
                                 "technique T { pass 0 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; } }",
                                                                                        2, "technique 'T' is already defined on line 1"},
    {"unterminated <<<",         "float4 a;\nglsl <<< void f() {}\n\n",                 2, "unterminated <<< block"},
    {"unterminated comment",     "float4 a;\n/* comment\n\n",                           2, "unterminated /* comment"},
    {"unknown keyword",          "float4 a;\n  sampler2D s;",                           2, "unknown keyword 'sampler2D'"},
    {"unknown pass item",        "technique T { pass 0 {\n ZEnable = true; } }",        2, "expected 'VertexShader', 'PixelShader' or '}', found 'ZEnable'"},
    {"missing semicolon",        "float4x4 m\nfloat4 v;",                               2, "expected ';', found 'float4'"},
    {"pass without number",      "technique T {\n pass P0 { } }",                       2, "expected a pass number, found 'P0'"},
    {"pass number too large",    "technique T { pass\n 99999999999999999999 { } }",     2, "is above 255"},
    {"parameter twice",          "float4 a;\ntexture a;",                               2, "parameter 'a' is already declared on line 1"},
    {"parameter three times",    "float4 a;\nfloat4 b;\nfloat4x4 a;\ntexture a;",         4, "parameter 'a' is already declared on line 1"},
    {"second glsl block",        "glsl <<<a>>>;\nglsl <<<b>>>;",                        2, "a second glsl block; the first is on line 1"},
    {"shader without block",     "technique T { pass 0 {\n VertexShader = vs_main; } }", 2, "expected a <<< block, found 'vs_main'"},
};

// Runs the test below once for each MalformedCases entry.
class EffectParserMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(EffectParserMalformedTest, GivesAnErrorNamingTheLine)
{
    const MalformedCase& c = GetParam();
    const EffectParseResult result = ParseEffectSource(c.source);
    // The listing is searched for the line prefix and the message separately, so other errors may
    // appear in it as well.
    ASSERT_FALSE(result.errors.empty());
    const std::string listing = FormatEffectErrors(result.errors);
    const std::string expected = "effect(" + std::to_string(c.line) + "): error: ";
    EXPECT_NE(listing.find(expected), std::string::npos) << listing;
    EXPECT_NE(listing.find(c.message), std::string::npos) << listing;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EffectParserMalformedTest, testing::ValuesIn(MalformedCases),
                         CaseName<MalformedCase>);

TEST(EffectParserTest, RegistersBeyondTheDeviceLimitsAreErrors)
{
    std::string source;
    // The 16 textures that follow fill the 16 samplers exactly, and the source must still parse
    // cleanly.
    for (int i = 0; i < 56; ++i) // 56 × 4 = 224 registers: exactly full
        source += "float4x4 m" + std::to_string(i) + ";\n";
    for (int i = 0; i < 16; ++i)
        source += "texture t" + std::to_string(i) + ";\n";
    const std::string technique = "technique T { pass 0 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; } }\n";
    EXPECT_TRUE(ParseEffectSource(source + technique).errors.empty());

    const EffectParseResult full = ParseEffectSource(source + "float4 extra;\ntexture more;\n" + technique);
    const std::string listing = FormatEffectErrors(full.errors);
    EXPECT_EQ(listing, "effect(73): error: parameter 'extra' does not fit in the 224 constant registers\n"
                       "effect(74): error: texture 'more' does not fit in the 16 samplers\n");
}

// Past a limit every further parameter overflows it too: one line says so, the
// first (a source of 20 000 parameters once gave 19 777 lines).
TEST(EffectParserTest, EachLimitIsReportedOnceAtTheFirstParameterPastIt)
{
    std::string source;
    for (int i = 0; i < 20000; ++i)
        source += "float4 p" + std::to_string(i) + ";\n";
    for (int i = 0; i < 40; ++i)
        source += "texture t" + std::to_string(i) + ";\n";
    source += "technique T { pass 0 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; } }\n";
    const EffectParseResult result = ParseEffectSource(source);
    EXPECT_EQ(FormatEffectErrors(result.errors),
              "effect(225): error: parameter 'p224' does not fit in the 224 constant registers\n"
              "effect(20017): error: texture 't16' does not fit in the 16 samplers\n");
    // Parameters past a limit are still recorded: 20 000 + 40.
    EXPECT_EQ(result.description.parameters.size(), 20040u);
}

} // namespace
