// A cube render target.
#include "GLCubeTexture9.h"

#include "GLCheck.h"
#include "GLDevice9.h"
#include "GLPixelFormat.h"

#include <algorithm>
#include <new>

GLCubeTexture9::GLCubeTexture9(GLDevice9& device, UINT edgeLength, GLuint depthRenderbuffer)
    : GLDeviceObject(device, 1)
{
    // The texture is configured while bound on the device's scratch unit, not on the unit of a
    // sampler stage that SetTexture manages.
    glGenTextures(1, &name);
    glActiveTexture(GLDevice9::ScratchTextureUnit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // With nearest filtering and a maximum level of 0, the single level makes the texture complete
    // for sampling without any mipmaps.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    const auto edge = static_cast<GLsizei>(edgeLength);
    // GL's cube face targets follow +X, −X, +Y, −Y, +Z, −Z, Direct3D's order.
    for (GLenum face = 0; face < faces.size(); ++face) {
        // Null data only allocates storage: each face's contents are undefined until something is
        // drawn into it.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, edge, edge, 0, ArgbPixelFormat,
                     ArgbPixelType, nullptr);
    }
    for (GLenum face = 0; face < faces.size(); ++face) {
        // A failed allocation leaves that face null. Complete reports it, and CreateCubeTexture
        // then releases the whole cube.
        faces[face] = new (std::nothrow) GLSurface9(device, 0, this, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, name,
                                     depthRenderbuffer, edgeLength, edgeLength);
    }
    CheckGLErrors("IDirect3DDevice9::CreateCubeTexture");
}

bool GLCubeTexture9::Complete() const
{
    return std::none_of(faces.begin(), faces.end(), [](const GLSurface9* face) { return face == nullptr; });
}

GLCubeTexture9::~GLCubeTexture9()
{
    // Deleting a null face does nothing, so a cube that was only partly built is torn down the
    // same way. The faces go before the GL texture they draw into.
    for (GLSurface9* face : faces)
        delete face;
    // The last reference may be dropped while another context is current, so the device's context
    // is made current before the name is deleted.
    device.MakeContextCurrent();
    glDeleteTextures(1, &name);
}

HRESULT GLCubeTexture9::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    // Only level 0 exists. Every face has the same edge and format, so face 0 describes the level.
    if (Level != 0)
        return D3DERR_INVALIDCALL;
    return faces[0]->GetDesc(pDesc);
}

HRESULT GLCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface)
{
    // FaceType indexes faces directly: D3DCUBEMAP_FACES values run from 0 to 5 in the array's
    // order.
    if (FaceType >= faces.size() || Level != 0 || ppCubeMapSurface == nullptr)
        return D3DERR_INVALIDCALL;
    // The reference goes to the face, which shares the cube's counts, so the caller's Release of
    // the face balances it.
    faces[FaceType]->AddRef();
    *ppCubeMapSurface = faces[FaceType];
    return D3D_OK;
}
