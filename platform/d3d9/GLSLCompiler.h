// Compiling shader bodies with the device's prologue, and linking programs.
//
// Vertex shader prologue: #version 330 core, the inputs of VertexInputs.h and the
// constant registers `uniform vec4 d3d_vsc[256]`; the body's main() is renamed and
// called from the device's own main(), which then turns gl_Position from Direct3D 9
// clip space (y up, depth 0..w) into GL's, with render targets stored top row first
// (y mirrored) and Direct3D 9's pixel centres, from the uniform
// d3d_viewportAdjust = (1/width, 1/height, 1/g, 1/g) of the render target: the
// half-pixel shift, then x and y shrunk by the guard band factor g (GLGuardBand.h).
// Pixel shader prologue: #version 330 core, `uniform vec4 d3d_psc[224]`, samplers
// `uniform sampler2D d3d_s0` … `d3d_s15`, `layout(location = 0) out vec4 out_COLOR0`.
// The prologue ends with "#line 1", so the body's lines are numbered from 1 unless
// it says otherwise with #line.
#pragma once

#include <epoxy/gl.h>

#include <string>

constexpr int VertexShaderConstants = 256;  // c0..c255
constexpr int PixelShaderConstants  = 224;  // c0..c223
constexpr int PixelShaderSamplers   = 16;   // s0..s15

// The shader object, or 0 with the compiler's log in *log.
GLuint CompileShaderBody(GLenum stage, const char* body, std::string* log);

// A program of the two shaders with the attribute locations of VertexInputs.h and
// the samplers bound to texture units 0..15, or 0 with the linker's log in *log.
GLuint LinkShaderProgram(GLuint vertexShader, GLuint pixelShader, std::string* log);
