// The full GLSL text of a shader: the device's prologue, the body that a caller
// hands to CreateVertexShader or CreatePixelShader, and the vertex epilogue. Text
// only, no GL, so that a test can write out every shader of an effect for both
// dialects and have an offline compiler check them.
//
// Vertex shader prologue: the version line, the inputs of VertexInputs.h and the
// constant registers `uniform vec4 d3d_vsc[N]`; the body's main() is renamed and
// called from the device's own main(), which then turns gl_Position from Direct3D 9
// clip space (y up, depth 0..w) into GL's, with render targets stored top row first
// (y mirrored) and Direct3D 9's pixel centres, from the uniform
// d3d_viewportAdjust = (1/width, 1/height, 1/g, 1/g) of the render target: the
// half-pixel shift, then x and y shrunk by the guard band factor g (GLGuardBand.h).
// Pixel shader prologue: the version line, `uniform vec4 d3d_psc[N]`, samplers
// `uniform sampler2D d3d_s0` … `d3d_s15`, `layout(location = 0) out vec4 out_COLOR0`.
// The prologue ends with "#line 1", so the body's lines are numbered from 1 unless
// it says otherwise with #line.
//
// The two dialects differ only in the prologue:
// - Core330 (OpenGL 3.3 core): `#version 330 core`; colour inputs arrive as
//   GL_BGRA attributes, already in R, G, B, A order.
// - Es300 (WebGL 2): `#version 300 es` with high float and int precision;
//   WebGL 2 has no GL_BGRA attribute size, so a colour input is declared as
//   d3d_in_COLORn, read as the four bytes B, G, R, A of a D3DCOLOR in memory,
//   and in_COLORn names it swizzled back. The register arrays keep within
//   WebGL 2's minimum uniform limits (256 vertex, 224 fragment vectors).
#pragma once

#include "VertexInputs.h"

#include <string>

enum class GLSLDialect { Core330, Es300 };

// The dialect of the GL this build draws with (GLApi.h).
#ifdef __EMSCRIPTEN__
constexpr GLSLDialect DeviceDialect = GLSLDialect::Es300;
#else
constexpr GLSLDialect DeviceDialect = GLSLDialect::Core330;
#endif

// Register files. The effect library's own limit (224 constant registers, 16
// samplers) fits both; the vertex file is smaller on WebGL 2 so that the array
// and d3d_viewportAdjust stay within 256 vectors.
constexpr int VertexShaderConstantsOf(GLSLDialect dialect)
{
    return dialect == GLSLDialect::Core330 ? 256 : 224;  // c0..c255 or c0..c223
}
constexpr int VertexShaderConstants = VertexShaderConstantsOf(DeviceDialect);
constexpr int PixelShaderConstants  = 224;  // c0..c223
constexpr int PixelShaderSamplers   = 16;   // s0..s15

enum class GLSLStage { Vertex, Pixel };

// The text the GL compiler is given for a body.
std::string ComposeShaderSource(GLSLStage stage, const char* body, GLSLDialect dialect);

// The name a vertex input is declared and bound under: colour inputs are
// renamed in Es300 (see above).
std::string AttributeName(const VertexInput& input, GLSLDialect dialect);
