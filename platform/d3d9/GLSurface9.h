// A render-target surface: the back buffer, or one face of a cube render target.
// Drawing goes through its framebuffer object; LockRect with D3DLOCK_READONLY
// reads its pixels back (A8R8G8B8, top row first). A cube face counts its
// references on its cube texture, as Direct3D 9's sub-resources do.
#pragma once

#include "GLDeviceObject.h"

#include "GLApi.h"

#include <cstdint>
#include <vector>

class GLSurface9 final : public IDirect3DSurface9, public GLDeviceObject {
public:
    // color: GL_RENDERBUFFER with a renderbuffer, or a cube face target with a
    // cube texture. depthRenderbuffer: 0 for none. container: the cube texture
    // whose counts this surface shares, or null for a surface counted alone.
    GLSurface9(GLDevice9& device, ULONG initialReferences, GLDeviceObject* container, GLenum colorTarget,
               GLuint color, GLuint depthRenderbuffer, UINT width, UINT height);
    ~GLSurface9() override;

    ULONG AddRef() override;
    ULONG Release() override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    // What the device holds while the surface is its render target.
    GLDeviceObject& Owner() { return container != nullptr ? *container : *this; }
    GLuint Framebuffer() const { return framebuffer; }
    UINT Width() const { return width; }
    UINT Height() const { return height; }

private:
    GLDeviceObject* container;
    GLuint framebuffer = 0;
    UINT width;
    UINT height;
    std::vector<std::uint8_t> lockedPixels;
    bool locked = false;
};
