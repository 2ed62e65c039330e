// A render-target surface.
#include "GLSurface9.h"

#include "AllocationPolicy.h"
#include "GLCheck.h"
#include "GLDevice9.h"
#include "GLPixelFormat.h"
#include "LockedArea.h"

GLSurface9::GLSurface9(GLDevice9& device, ULONG initialReferences, GLDeviceObject* container, GLenum colorTarget,
                       GLuint color, GLuint depthRenderbuffer, UINT width, UINT height)
    : GLDeviceObject(device, initialReferences), container(container), width(width), height(height)
{
    // Building on the read binding leaves the draw framebuffer binding as it was.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // A renderbuffer colour attaches directly; any other target attaches level 0 of that cube face
    // of texture color.
    if (colorTarget == GL_RENDERBUFFER)
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    else
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colorTarget, color, 0);
    if (depthRenderbuffer != 0)
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    CheckGLErrors("render-target surface creation");
}

GLSurface9::~GLSurface9()
{
    device.MakeContextCurrent();
    glDeleteFramebuffers(1, &framebuffer);
}

ULONG GLSurface9::AddRef()
{
    // Counting goes to Owner(), so a cube face's AddRef and Release count on its cube texture.
    return Owner().AddRefObject();
}

ULONG GLSurface9::Release()
{
    return Owner().ReleaseObject();
}

HRESULT GLSurface9::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (pDesc == nullptr)
        return D3DERR_INVALIDCALL;
    *pDesc = {D3DFMT_A8R8G8B8, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
              width, height};
    return D3D_OK;
}

HRESULT GLSurface9::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    // Only read-only locks are allowed, one at a time; a lock without D3DLOCK_READONLY fails.
    if (pLockedRect == nullptr || locked || (Flags & D3DLOCK_READONLY) == 0)
        return D3DERR_INVALIDCALL;
    RECT area{};
    if (!LockedArea(pRect, width, height, &area) || !device.MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    const GLsizei areaWidth = area.right - area.left;
    const GLsizei areaHeight = area.bottom - area.top;
    if (OutOfMemoryOnBadAlloc([&] {
            // The copy holds the locked area only, 4 bytes a pixel (a 100 × 50 area takes 20000
            // bytes). A bad_alloc becomes E_OUTOFMEMORY before any GL call.
            lockedPixels.resize(static_cast<std::size_t>(areaWidth) * areaHeight * 4);
            return D3D_OK;
        }) != D3D_OK)
        return E_OUTOFMEMORY;
    // Render targets are stored top row first, so GL's row order is the image's.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Alignment 4 with 4-byte pixels packs the rows tightly, which matches the pitch given below.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(area.left, area.top, areaWidth, areaHeight, ArgbPixelFormat, ArgbPixelType, lockedPixels.data());
    // When ArgbSwappedOnCpu is set, red and blue are exchanged on the CPU after the read.
    if constexpr (ArgbSwappedOnCpu)
        SwapRedAndBlue(lockedPixels.data(), static_cast<std::size_t>(areaWidth) * areaHeight);
    CheckGLErrors("IDirect3DSurface9::LockRect");
    // The pitch is the area's width, not the surface's, since pBits points at a copy of the area
    // alone.
    pLockedRect->Pitch = areaWidth * 4;
    pLockedRect->pBits = lockedPixels.data();
    locked = true;
    return D3D_OK;
}

HRESULT GLSurface9::UnlockRect()
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    // Unlocking only clears the flag; the copy stays until the next lock resizes it, and nothing
    // is written back.
    locked = false;
    return D3D_OK;
}
