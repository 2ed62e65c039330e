// Direct3D 9 values to their GL counterparts.
#include "D3D9ToGL.h"

#include "GLPixelFormat.h"

bool BlendFactorToGL(DWORD blend, GLenum* factor)
{
    switch (blend) {
    case D3DBLEND_ZERO:        *factor = GL_ZERO;                return true;
    case D3DBLEND_ONE:         *factor = GL_ONE;                 return true;
    case D3DBLEND_SRCALPHA:    *factor = GL_SRC_ALPHA;           return true;
    case D3DBLEND_INVSRCALPHA: *factor = GL_ONE_MINUS_SRC_ALPHA; return true;
    default:                                                     return false;
    }
}

bool BlendOpToGL(DWORD op, GLenum* equation)
{
    switch (op) {
    case D3DBLENDOP_ADD: *equation = GL_FUNC_ADD; return true;
    default:                                      return false;
    }
}

// Direct3D calls a triangle clockwise as seen with y down; the device stores
// render targets top row first, so GL sees the same signed area and calls it
// counter-clockwise: D3DCULL_CCW (cull Direct3D's counter-clockwise) culls GL's
// clockwise back faces.
bool CullModeToGL(DWORD cull, bool* enable, GLenum* face)
{
    switch (cull) {
    case D3DCULL_NONE: *enable = false; *face = GL_BACK;  return true;
    case D3DCULL_CW:   *enable = true;  *face = GL_FRONT; return true;
    case D3DCULL_CCW:  *enable = true;  *face = GL_BACK;  return true;
    default:                                              return false;
    }
}

bool PrimitiveToGL(D3DPRIMITIVETYPE type, UINT count, GLenum* mode, std::uint64_t* vertexCount)
{
    switch (type) {
    case D3DPT_LINELIST:      *mode = GL_LINES;          *vertexCount = 2ull * count; return true;
    case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; *vertexCount = count + 2ull; return true;
    default:                                                                          return false;
    }
}

bool DeclTypeToGL(BYTE declType, GLAttributeFormat* format)
{
    switch (declType) {
    case D3DDECLTYPE_FLOAT2:   *format = {2,       GL_FLOAT,         GL_FALSE, 8};  return true;
    case D3DDECLTYPE_FLOAT4:   *format = {4,       GL_FLOAT,         GL_FALSE, 16}; return true;
    case D3DDECLTYPE_D3DCOLOR: *format = {ColorAttributeSize, GL_UNSIGNED_BYTE, GL_TRUE, 4};  return true;
    default:                                                                        return false;
    }
}
