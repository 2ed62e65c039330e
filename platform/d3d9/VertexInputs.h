// The vertex shader inputs: which declaration element (usage, usage index) feeds
// which GLSL input. The position in the table is the attribute location; vertex
// declarations and the shader prologue both read this one table.
#pragma once

#include "d3d9.h"

struct VertexInput {
    BYTE        usage;       // D3DDECLUSAGE
    BYTE        usageIndex;
    const char* glslType;
    const char* name;
};

inline constexpr VertexInput VertexInputs[] = {
    {D3DDECLUSAGE_POSITION, 0, "vec4", "in_POSITION0"},
    {D3DDECLUSAGE_COLOR,    0, "vec4", "in_COLOR0"},
    {D3DDECLUSAGE_TEXCOORD, 0, "vec2", "in_TEXCOORD0"},
    {D3DDECLUSAGE_COLOR,    1, "vec4", "in_COLOR1"},
    {D3DDECLUSAGE_TEXCOORD, 1, "vec2", "in_TEXCOORD1"},
};
