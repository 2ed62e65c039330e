// A compiled vertex or pixel shader.
#include "GLShader9.h"

#include "GLDevice9.h"

template <class Interface>
GLShader9<Interface>::~GLShader9()
{
    device.ForgetShader(name);
}

template class GLShader9<IDirect3DVertexShader9>;
template class GLShader9<IDirect3DPixelShader9>;
