// Compiling shader bodies with the device's prologue (GLSLSource.h), and linking
// programs.
#pragma once

#include "GLApi.h"
#include "GLSLSource.h"

#include <string>

// The shader object, or 0 with the compiler's log in *log.
GLuint CompileShaderBody(GLenum stage, const char* body, std::string* log);

// A program of the two shaders with the attribute locations of VertexInputs.h and
// the samplers bound to texture units 0..15, or 0 with the linker's log in *log.
GLuint LinkShaderProgram(GLuint vertexShader, GLuint pixelShader, std::string* log);
