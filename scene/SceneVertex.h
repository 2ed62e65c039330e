// The one vertex layout of every draw of the scene: 40 bytes in one stream, and
// the vertex declaration that describes it to the device.
#pragma once

#include <cstddef>

#include "d3d9.h"

struct SceneVertex {
    float position[4];   // x, y, z, w: scene coordinates (w = 1), or clip space for the overlay
    D3DCOLOR color0;     // ARGB, alpha in the top byte
    float texCoord0[2];
    D3DCOLOR color1;
    float texCoord1[2];
};

static_assert(sizeof(SceneVertex) == 40);
static_assert(offsetof(SceneVertex, position) == 0);
static_assert(offsetof(SceneVertex, color0) == 16);
static_assert(offsetof(SceneVertex, texCoord0) == 20);
static_assert(offsetof(SceneVertex, color1) == 28);
static_assert(offsetof(SceneVertex, texCoord1) == 32);

inline constexpr UINT SceneVertexStride = sizeof(SceneVertex);

inline constexpr D3DVERTEXELEMENT9 SceneVertexElements[] = {
    {0, offsetof(SceneVertex, position),  D3DDECLTYPE_FLOAT4,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, offsetof(SceneVertex, color0),    D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR,    0},
    {0, offsetof(SceneVertex, texCoord0), D3DDECLTYPE_FLOAT2,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, offsetof(SceneVertex, color1),    D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR,    1},
    {0, offsetof(SceneVertex, texCoord1), D3DDECLTYPE_FLOAT2,   D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};
