// The effect runtime against a recording device: the shader texts it hands over,
// what BeginPass binds and uploads, parameter handles, reference counts, and
// compile errors mapped to effect-source lines.
#include "d3dx9.h"
#include "EffectShaderLog.h"
#include "CaseName.h"
#include "RecordingDevice.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

const char* const SceneEffect = R"(float4x4 matWorldViewProj;
float4   eyePosition;
texture  baseTexture;
float4x4 matWorld;

glsl <<<
vec4 Tint(vec4 c) { return c; }
>>>;

technique TStandard
{
    pass 0 {
        VertexShader = <<<
void main() { gl_Position = matWorldViewProj * in_POSITION0; } // VS0
>>>;
        PixelShader = <<<
void main() { out_COLOR0 = Tint(eyePosition); } // PS0
>>>;
    }
    pass 3 { VertexShader = <<<void main() {} // VS3
>>>; PixelShader = <<<void main() { out_COLOR0 = texture(baseTexture, vec2(0)); } // PS3
>>>; }
    pass 8 { VertexShader = <<<void main() {} // VS8
>>>; PixelShader = <<<void main() {} // PS8
>>>; }
}
technique TSimple { pass 0 { VertexShader = <<<// VSS
>>>; PixelShader = <<<// PSS
>>>; } }
)";

struct EffectFixture : testing::Test {
    void SetUp() override
    {
        // Every test starts with an effect already created, so its shaders are already in the
        // device's records.
        ASSERT_EQ(D3DXCreateEffect(&device, SceneEffect, UINT(std::strlen(SceneEffect)), nullptr, nullptr,
                                   D3DXSHADER_SKIPVALIDATION, nullptr, &effect, &errors),
                  D3D_OK);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(errors, nullptr);
    }
    void TearDown() override
    {
        // Each test must leave the effect as the sole holder of its own reference; after the
        // Release, no shader and no extra device reference may remain.
        if (effect) {
            EXPECT_EQ(effect->Release(), 0u);
        }
        EXPECT_EQ(device.liveShaders.value, 0);
        EXPECT_EQ(device.ExtraReferences(), 0);
    }

    // Searches from the newest upload backwards and returns the latest one for the given stage, or
    // nullptr if that stage has none.
    const ConstantUpload* LastUpload(bool vertexStage) const
    {
        for (auto upload = device.uploads.rbegin(); upload != device.uploads.rend(); ++upload)
            if (upload->vertexStage == vertexStage)
                return &*upload;
        return nullptr;
    }

    RecordingDevice device;
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
};

TEST_F(EffectFixture, ShaderTextsNameRegistersThenCarryLineDirectives)
{
    // One text per stage for each of the four passes: passes 0, 3 and 8 of TStandard and TSimple's
    // pass 0.
    ASSERT_EQ(device.vertexShaderTexts.size(), 4u);
    ASSERT_EQ(device.pixelShaderTexts.size(), 4u);
    // Parameters come first, as defines over the stage's register array in register order. A
    // matrix is built from 4 consecutive registers, and only the pixel stage gets the texture, as
    // sampler d3d_s0. Then each body follows a #line naming its <<< line, so the newline after <<<
    // is that line and the code starts on the next.
    EXPECT_EQ(device.vertexShaderTexts[0],
              "#define matWorldViewProj mat4(d3d_vsc[0], d3d_vsc[1], d3d_vsc[2], d3d_vsc[3])\n"
              "#define eyePosition d3d_vsc[4]\n"
              "#define matWorld mat4(d3d_vsc[5], d3d_vsc[6], d3d_vsc[7], d3d_vsc[8])\n"
              "#line 6\n\nvec4 Tint(vec4 c) { return c; }\n\n"
              "#line 13\n\nvoid main() { gl_Position = matWorldViewProj * in_POSITION0; } // VS0\n\n");
    EXPECT_EQ(device.pixelShaderTexts[1],
              "#define matWorldViewProj mat4(d3d_psc[0], d3d_psc[1], d3d_psc[2], d3d_psc[3])\n"
              "#define eyePosition d3d_psc[4]\n"
              "#define baseTexture d3d_s0\n"
              "#define matWorld mat4(d3d_psc[5], d3d_psc[6], d3d_psc[7], d3d_psc[8])\n"
              "#line 6\n\nvec4 Tint(vec4 c) { return c; }\n\n"
              "#line 21\nvoid main() { out_COLOR0 = texture(baseTexture, vec2(0)); } // PS3\n\n");
}

TEST_F(EffectFixture, BeginPassBindsThePassShadersParametersAndTextures)
{
    const D3DXHANDLE wvp = effect->GetParameterByName(nullptr, "matWorldViewProj");
    const D3DXHANDLE eye = effect->GetParameterByName(nullptr, "eyePosition");
    const D3DXHANDLE world = effect->GetParameterByName(nullptr, "matWorld");
    const D3DXHANDLE base = effect->GetParameterByName(nullptr, "baseTexture");
    ASSERT_TRUE(wvp && eye && world && base);

    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = float(i + 1);
    EXPECT_EQ(effect->SetMatrix(wvp, &m), D3D_OK);
    D3DXMATRIX w;
    for (int i = 0; i < 16; ++i)
        w.m[i / 4][i % 4] = float(-i);
    EXPECT_EQ(effect->SetMatrix(world, &w), D3D_OK);
    const D3DXVECTOR4 v(0.5f, 1.5f, 2.5f, 3.5f);
    EXPECT_EQ(effect->SetVector(eye, &v), D3D_OK);
    RecordingTexture* texture = new RecordingTexture(device.liveTextures, 4, 4, 16);
    EXPECT_EQ(effect->SetTexture(base, texture), D3D_OK);
    EXPECT_EQ(texture->references, 2u); // the effect holds one

    UINT passes = 0;
    EXPECT_EQ(effect->SetTechnique("TStandard"), D3D_OK);
    // The count is the highest pass number plus one, not the number of passes.
    EXPECT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    EXPECT_EQ(passes, 9u); // passes 0, 3 and 8
    EXPECT_EQ(effect->BeginPass(3), D3D_OK);
    ASSERT_NE(device.vertexShader, nullptr);
    EXPECT_NE(device.vertexShader->text.find("// VS3"), std::string::npos);
    EXPECT_NE(device.pixelShader->text.find("// PS3"), std::string::npos);

    // Registers c0..c8: the matrix rows in order, the vector, the second matrix.
    std::vector<float> expected(m.m[0], m.m[0] + 16);
    // 16 + 4 + 16 = 36 floats, filling registers c0..c8.
    expected.insert(expected.end(), {0.5f, 1.5f, 2.5f, 3.5f});
    expected.insert(expected.end(), w.m[0], w.m[0] + 16);
    // Both stages receive the same block, starting at register 0.
    for (const bool vertexStage : {true, false}) {
        const ConstantUpload* upload = LastUpload(vertexStage);
        ASSERT_NE(upload, nullptr);
        EXPECT_EQ(upload->startRegister, 0u);
        EXPECT_EQ(upload->values, expected);
    }
    ASSERT_FALSE(device.textureBindings.empty());
    // baseTexture is the first texture parameter, so it binds to stage 0.
    EXPECT_EQ(device.textureBindings.back().stage, 0u);
    EXPECT_EQ(device.textureBindings.back().texture, texture);
    EXPECT_EQ(effect->EndPass(), D3D_OK);

    // Pass 8's shaders replace pass 3's on the device.
    EXPECT_EQ(effect->BeginPass(8), D3D_OK);
    EXPECT_NE(device.vertexShader->text.find("// VS8"), std::string::npos);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);

    // Setting null drops the effect's reference, bringing the count from 2 back to 1.
    EXPECT_EQ(effect->SetTexture(base, nullptr), D3D_OK);
    EXPECT_EQ(texture->references, 1u);
    texture->Release();
    EXPECT_EQ(device.liveTextures.value, 0);
}

TEST_F(EffectFixture, PassesAreAddressedByNumberWithinTheSelectedTechnique)
{
    // BeginPass is refused before Begin. After Begin, a number is accepted only if that pass
    // exists in the technique, so 1 fails although it is below the count of 9.
    EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL); // not begun
    UINT passes = 0;
    // No technique has been set, so Begin uses the first one, TStandard, as the // VS0 check
    // shows.
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL); // no pass 1
    EXPECT_EQ(effect->BeginPass(9), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_NE(device.vertexShader->text.find("// VS0"), std::string::npos);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);

    EXPECT_EQ(effect->SetTechnique("TMissing"), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTechnique("TSimple"), D3D_OK);
    ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    EXPECT_EQ(passes, 1u);
    // Pass 3 exists only in TStandard, not in the now-selected TSimple.
    EXPECT_EQ(effect->BeginPass(3), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_NE(device.vertexShader->text.find("// VSS"), std::string::npos);
    effect->EndPass();
    effect->End();
}

TEST_F(EffectFixture, UnknownOrMistypedHandlesSetNothing)
{
    EXPECT_EQ(effect->GetParameterByName(nullptr, "matView"), nullptr);
    EXPECT_EQ(effect->GetParameterByName(nullptr, nullptr), nullptr);
    const D3DXHANDLE eye = effect->GetParameterByName(nullptr, "eyePosition");
    // A parameter handle as the parent finds nothing.
    EXPECT_EQ(effect->GetParameterByName(eye, "eyePosition"), nullptr); // no nested parameters

    D3DXMATRIX m(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    const D3DXVECTOR4 v(1, 1, 1, 1);
    EXPECT_EQ(effect->SetMatrix(nullptr, &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetMatrix(effect->GetParameterByName(nullptr, "matView"), &m), D3DERR_INVALIDCALL);
    // A handle must match the kind of setter: SetMatrix on a vector, SetVector on a matrix and
    // SetTexture on a vector are each refused.
    EXPECT_EQ(effect->SetMatrix(eye, &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetVector(nullptr, &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetVector(effect->GetParameterByName(nullptr, "matWorld"), &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture(nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture(eye, nullptr), D3DERR_INVALIDCALL);

    // A name works in place of a handle.
    EXPECT_EQ(effect->SetVector("eyePosition", &v), D3D_OK);

    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    // Nothing but eyePosition was set, so all 36 floats are zero except c4's four floats (indices
    // 16..19); the refused calls above changed nothing.
    std::vector<float> expected(36, 0.0f);
    std::fill(expected.begin() + 16, expected.begin() + 20, 1.0f);
    ASSERT_NE(LastUpload(true), nullptr);
    EXPECT_EQ(LastUpload(true)->values, expected);
    effect->EndPass();
    effect->End();
}

TEST_F(EffectFixture, ReferencesReachZeroAndReleaseEverything)
{
    EXPECT_GT(device.ExtraReferences(), 0); // the effect holds the device
    // Two shaders, vertex and pixel, for each of the four passes.
    EXPECT_EQ(device.liveShaders.value, 8);
    // AddRef and Release return the new count.
    EXPECT_EQ(effect->AddRef(), 2u);
    EXPECT_EQ(effect->Release(), 1u);
    RecordingTexture* texture = new RecordingTexture(device.liveTextures, 1, 1, 4);
    effect->SetTexture("baseTexture", texture);
    // The test's reference is dropped, so only the effect keeps the texture alive.
    texture->Release();
    EXPECT_EQ(device.liveTextures.value, 1); // kept by the effect
    EXPECT_EQ(effect->Release(), 0u);
    // Already released here; nulling it stops TearDown from releasing it again.
    effect = nullptr;
    EXPECT_EQ(device.liveTextures.value, 0);
    // TearDown checks the shaders and the device reference.
}

// The buffer's size must be the text's length plus exactly one terminating NUL.
std::string ListingText(ID3DXBuffer* buffer)
{
    const char* text = static_cast<const char*>(buffer->GetBufferPointer());
    EXPECT_EQ(buffer->GetBufferSize(), std::strlen(text) + 1);
    return text;
}

TEST(EffectCreationTest, CompileErrorsNameEffectSourceLinesAndReleaseEverything)
{
    RecordingDevice device;
    // The device fails only the shader whose text contains "// PS3", pass 3's pixel shader, and
    // reports failingLog.
    device.failWhenShaderContains = "// PS3";
    // The #line directives make GLSL line numbers equal effect-source lines, so 21 and 22 carry
    // over unchanged; the warning is left out of the listing.
    device.failingLog = "0:21(45): error: `baseTexture' undeclared\n"
                        "0:21(12): warning: unused\n"
                        "0:22(1): error: syntax error, unexpected $end\n";
    // Starts non-null so the check below proves creation writes nullptr on failure.
    ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(1);
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffect(&device, SceneEffect, UINT(std::strlen(SceneEffect)), nullptr, nullptr, 0, nullptr,
                               &effect, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(effect, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(ListingText(errors), "effect(21): error: `baseTexture' undeclared\n"
                                   "effect(22): error: syntax error, unexpected $end\n");
    EXPECT_EQ(errors->Release(), 0u);
    // Shaders already created for other passes must all be released when creation fails.
    EXPECT_EQ(device.liveShaders.value, 0);
    EXPECT_EQ(device.ExtraReferences(), 0);
}

TEST(EffectCreationTest, AnErrorInTheCommonGlslIsListedOnce)
{
    RecordingDevice device;
    // The common block sits in every shader text, so the same helper error may come from each
    // shader; the listing must hold it once.
    device.failWhenShaderContains = "Tint";
    device.failingLog = "0:7(1): error: bad helper\n";
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_NE(D3DXCreateEffect(&device, SceneEffect, UINT(std::strlen(SceneEffect)), nullptr, nullptr, 0, nullptr,
                               &effect, &errors),
              D3D_OK);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(ListingText(errors), "effect(7): error: bad helper\n");
    errors->Release();
}

TEST(EffectCreationTest, MalformedSourceGivesAListingAndCreatesNoShader)
{
    RecordingDevice device;
    const std::string source = "float4x4 m;\ntechnique T {\n pass 0 { VertexShader = <<<v>>>; }\n";
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffect(&device, source.data(), UINT(source.size()), nullptr, nullptr, 0, nullptr, &effect,
                               &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(effect, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(ListingText(errors), "effect(3): error: pass 0 has no PixelShader\n"
                                   "effect(4): error: technique 'T' opened on line 2 is not closed\n");
    errors->Release();
    // The parse fails before any shader reaches the device.
    EXPECT_TRUE(device.vertexShaderTexts.empty());
    EXPECT_EQ(device.ExtraReferences(), 0);

    // Without a listing to fill, creation fails all the same.
    EXPECT_EQ(D3DXCreateEffect(&device, source.data(), UINT(source.size()), nullptr, nullptr, 0, nullptr, &effect,
                               nullptr),
              D3DXERR_INVALIDDATA);
}

TEST(EffectCreationTest, MacrosPrecedeEveryBodyAndBadArgumentsAreRefused)
{
    RecordingDevice device;
    const std::string source = "technique T { pass 0 { VertexShader = <<<v>>>; PixelShader = <<<p>>>; } }";
    // The list ends at the {nullptr, nullptr} entry; a null value becomes an empty define, hence
    // "#define FAST " with a trailing space.
    const D3DXMACRO macros[] = {{"QUALITY", "2"}, {"FAST", nullptr}, {nullptr, nullptr}};
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffect(&device, source.data(), UINT(source.size()), macros, nullptr, 0, nullptr, &effect,
                               nullptr),
              D3D_OK);
    // Macros come before the body; with no parameters there are no register defines.
    EXPECT_EQ(device.vertexShaderTexts.at(0), "#define QUALITY 2\n#define FAST \n#line 1\nv\n");
    EXPECT_EQ(device.pixelShaderTexts.at(0), "#define QUALITY 2\n#define FAST \n#line 1\np\n");
    effect->Release();

    ID3DXBuffer* errors = nullptr;
    // A refused call still writes nullptr to the effect out-pointer, which held the released
    // effect, and leaves errors untouched.
    EXPECT_EQ(D3DXCreateEffect(nullptr, source.data(), UINT(source.size()), nullptr, nullptr, 0, nullptr, &effect,
                               &errors),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(errors, nullptr);
    EXPECT_EQ(D3DXCreateEffect(&device, nullptr, 10, nullptr, nullptr, 0, nullptr, &effect, nullptr),
              D3DERR_INVALIDCALL);
    // Any non-null include interface is refused.
    EXPECT_EQ(D3DXCreateEffect(&device, source.data(), UINT(source.size()), nullptr,
                               reinterpret_cast<ID3DXInclude*>(&device), 0, nullptr, &effect, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateEffect(&device, source.data(), UINT(source.size()), nullptr, nullptr, 0, nullptr, nullptr,
                               nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device.ExtraReferences(), 0);
}

struct LogCase {
    const char* what;
    const char* log;
    const char* listing;
};

const LogCase LogCases[] = {
    {"Mesa",           "0:14(3): error: `x' undeclared\n",                    "effect(14): error: `x' undeclared\n"},
    {"glslang",        "ERROR: 0:15: 'x' : undeclared identifier\n",          "effect(15): error: 'x' : undeclared identifier\n"},
    {"NVIDIA",         "0(16) : error C1008: undefined variable \"x\"\n",      "effect(16): error: C1008: undefined variable \"x\"\n"},
    {"warnings only",  "0:14(3): warning: unused\n",                          "effect(9): error: the shader does not compile\n"},
    {"empty",          "",                                                    "effect(9): error: the shader does not compile\n"},
    {"unlocated",      "linker says no\r\n\n  \n",                            "effect(9): error: linker says no\n"},
    {"huge line",      "0:99999999999999(1): error: far\n",                   "effect(9): error: far\n"},
};

class ShaderLogTest : public testing::TestWithParam<LogCase> {};

TEST_P(ShaderLogTest, BecomesEffectErrors)
{
    EXPECT_EQ(FormatEffectErrors(EffectErrorsFromShaderLog(GetParam().log, 9, "the shader")), GetParam().listing);
}

INSTANTIATE_TEST_SUITE_P(Formats, ShaderLogTest, testing::ValuesIn(LogCases),
                         CaseName<LogCase>);

TEST(ShaderLogLongLineTest, AMegabyteLineIsOneError)
{
    // One error line with a message of 1 MiB.
    const std::string log = "0:3(1): error: " + std::string(1 << 20, 'x') + "\n";
    const std::vector<EffectError> errors = EffectErrorsFromShaderLog(log, 9, "the shader");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 3);
    // The message is kept whole, neither cut nor split.
    EXPECT_EQ(errors[0].message.size(), size_t{1} << 20);
}

} // namespace
