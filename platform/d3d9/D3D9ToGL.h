// Direct3D 9 values to their GL counterparts: one table per mapping.
#pragma once

#include "d3d9.h"

#include "GLApi.h"

#include <cstdint>

// Blend factor; false for a value the device does not offer.
bool BlendFactorToGL(DWORD blend, GLenum* factor);

// Blend equation; false for a value the device does not offer.
bool BlendOpToGL(DWORD op, GLenum* equation);

// Cull mode: whether to cull and which GL face, with glFrontFace(GL_CCW) and
// render targets stored top row first (see GLShader9.cpp); false when unknown.
bool CullModeToGL(DWORD cull, bool* enable, GLenum* face);

// Primitive type: the GL mode and the number of vertices of `count` primitives;
// false for a type the device does not draw.
bool PrimitiveToGL(D3DPRIMITIVETYPE type, UINT count, GLenum* mode, std::uint64_t* vertexCount);

// A declaration element type: GL component count (ColorAttributeSize for D3DCOLOR), type,
// normalisation and size in bytes; false when unknown.
struct GLAttributeFormat {
    GLint     size;
    GLenum    type;
    GLboolean normalized;
    UINT      bytes;
};
bool DeclTypeToGL(BYTE declType, GLAttributeFormat* format);
