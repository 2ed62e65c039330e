// The parser of our effect source format: plain text in, a description of its
// parameters, techniques and passes (GLSL bodies with the effect-source line on
// which each begins) out, or a list of errors naming their lines. It knows
// nothing of the device, so the fuzz target and the tests use it alone.
//
//   // comments: line and block, anywhere outside <<< >>> blocks
//   float4x4 matWorldViewProj;     parameters, in declaration order:
//   float4   eyePosition;          float4x4, float4 or texture
//   texture  baseTexture;
//   glsl <<< common GLSL, prepended to every shader body >>>;   (at most once)
//   technique TStandard {
//       pass 0 {                   explicit number, each once per technique
//           VertexShader = <<< GLSL 330 body >>>;
//           PixelShader  = <<< GLSL 330 body >>>;
//       }
//   }
//
// Registers: every float4x4 takes 4 consecutive constant registers, every float4
// one, from c0 in declaration order, the same in both stages; every texture the
// next sampler from s0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class EffectParameterType { Matrix, Vector, Texture };

struct EffectParameterDecl {
    std::string name;
    EffectParameterType type;
    int line;
    unsigned registerIndex; // first constant register (Matrix, Vector) or sampler (Texture)
};

// A GLSL block; line is the effect-source line of body's first character.
struct EffectShaderSource {
    std::string body;
    int line = 0;
};

struct EffectPassDecl {
    unsigned number;
    int line;
    EffectShaderSource vertexShader;
    EffectShaderSource pixelShader;
};

struct EffectTechniqueDecl {
    std::string name;
    int line;
    std::vector<EffectPassDecl> passes; // in source order
};

struct EffectDescription {
    std::vector<EffectParameterDecl> parameters;
    EffectShaderSource commonGlsl; // empty body when the effect has no glsl block
    std::vector<EffectTechniqueDecl> techniques;
    unsigned constantRegisterCount = 0;
};

struct EffectError {
    int line;
    std::string message;
};

struct EffectParseResult {
    EffectDescription description; // meaningful only when errors is empty
    std::vector<EffectError> errors;
};

// Limits of the device's register files that every effect must fit.
constexpr unsigned EffectMaxConstantRegisters = 224; // pixel shaders have c0..c223
constexpr unsigned EffectMaxSamplers = 16;           // s0..s15
constexpr unsigned EffectMaxPassNumber = 255;

EffectParseResult ParseEffectSource(std::string_view source);

// The error listing: "effect(LINE): error: MESSAGE\n" for each error, in order.
std::string FormatEffectErrors(const std::vector<EffectError>& errors);
