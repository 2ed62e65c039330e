// A cube render target: one level, A8R8G8B8, in the default pool. Its six face
// surfaces live inside it and share its reference counts.
#pragma once

#include "GLDeviceObject.h"
#include "GLSurface9.h"

#include "GLApi.h"

#include <array>

class GLCubeTexture9 final : public IDirect3DCubeTexture9, public GLDeviceObject {
public:
    // depthRenderbuffer: the device's depth buffer, attached to each face; 0 for none.
    GLCubeTexture9(GLDevice9& device, UINT edgeLength, GLuint depthRenderbuffer);

    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) override;

    GLuint Name() const { return name; }
    // False when a face's memory could not be had: release it, it is unusable.
    bool Complete() const;

private:
    ~GLCubeTexture9() override;

    GLuint name = 0;
    std::array<GLSurface9*, 6> faces{};  // in D3DCUBEMAP_FACES order, owned; null where out of memory
};
