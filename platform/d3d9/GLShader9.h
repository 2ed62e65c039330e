// A compiled vertex or pixel shader: a GL shader object made from a GLSL body
// (GLSLCompiler.h). The programs linked from it go when it goes.
#pragma once

#include "GLDeviceObject.h"

#include "GLApi.h"

template <class Interface>
class GLShader9 final : public Interface, public GLDeviceObject {
public:
    GLShader9(GLDevice9& device, GLuint name) : GLDeviceObject(device, 1), name(name) {}

    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }

    GLuint Name() const { return name; }

private:
    ~GLShader9() override;

    GLuint name;
};

using GLVertexShader9 = GLShader9<IDirect3DVertexShader9>;
using GLPixelShader9 = GLShader9<IDirect3DPixelShader9>;
