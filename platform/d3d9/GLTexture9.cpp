// A 2D A8R8G8B8 texture in the managed pool.
#include "GLTexture9.h"

#include "AllocationPolicy.h"
#include "GLCheck.h"
#include "GLDevice9.h"
#include "GLPixelFormat.h"
#include "LockedArea.h"

#include <algorithm>
#include <utility>

// Counts halvings of the larger side down to 1, rounding down: 256 × 64 gives nine levels, 5 × 3
// gives three (5, 2, 1), and 1 × 1 or 0 × 0 gives one.
UINT FullMipChainLength(UINT width, UINT height)
{
    UINT length = 1;
    for (UINT size = std::max(width, height); size > 1; size /= 2)
        ++length;
    return length;
}

std::vector<GLTexture9::MipLevel> GLTexture9::ZeroLevels(UINT width, UINT height, UINT levelCount)
{
    std::vector<MipLevel> levels;
    levels.reserve(levelCount);
    for (UINT i = 0; i < levelCount; ++i) {
        MipLevel& level = levels.emplace_back();
        // Each side halves per level and is clamped at 1: 8 × 2 with four levels gives 8×2, 4×1,
        // 2×1 and 1×1.
        level.width = std::max(width >> i, 1u);
        level.height = std::max(height >> i, 1u);
        level.pixels.assign(static_cast<std::size_t>(level.width) * level.height * 4, 0);
    }
    return levels;
}

GLTexture9::GLTexture9(GLDevice9& device, std::vector<MipLevel> zeroLevels)
    : GLDeviceObject(device, 1), levels(std::move(zeroLevels))
{
    const auto levelCount = static_cast<UINT>(levels.size());
    glGenTextures(1, &name);
    // Binding on GLDevice9::ScratchTextureUnit changes only that unit's binding.
    glActiveTexture(GLDevice9::ScratchTextureUnit);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Capping the chain at the levels given keeps a texture with fewer levels than the full chain
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount - 1));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Each level gets its storage and its zeroed contents in one call; zero bytes need no red–blue
    // swap.
    for (UINT i = 0; i < levelCount; ++i)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, static_cast<GLsizei>(levels[i].width),
                     static_cast<GLsizei>(levels[i].height), 0, ArgbPixelFormat, ArgbPixelType,
                     levels[i].pixels.data());
    CheckGLErrors("IDirect3DDevice9::CreateTexture");
}

GLTexture9::~GLTexture9()
{
    device.MakeContextCurrent();
    glDeleteTextures(1, &name);
}

HRESULT GLTexture9::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (Level >= levels.size() || pDesc == nullptr)
        return D3DERR_INVALIDCALL;
    *pDesc = {D3DFMT_A8R8G8B8, D3DRTYPE_SURFACE, 0, D3DPOOL_MANAGED, D3DMULTISAMPLE_NONE, 0,
              levels[Level].width, levels[Level].height};
    return D3D_OK;
}

HRESULT GLTexture9::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    // Each level locks on its own; a second lock of the same level fails until it is unlocked.
    if (Level >= levels.size() || pLockedRect == nullptr || levels[Level].locked)
        return D3DERR_INVALIDCALL;
    MipLevel& level = levels[Level];
    RECT area{};
    if (!LockedArea(pRect, level.width, level.height, &area))
        return D3DERR_INVALIDCALL;
    pLockedRect->Pitch = static_cast<INT>(level.width * 4);
    // pBits points into the whole level's copy with the level's full pitch. For width 64 and an
    // area at left 3, top 2, it starts (2 × 64 + 3) × 4 = 524 bytes in.
    pLockedRect->pBits = level.pixels.data() + (static_cast<std::size_t>(area.top) * level.width + area.left) * 4;
    level.locked = true;
    // A read-only lock is recorded so that UnlockRect skips the upload.
    level.readOnly = (Flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT GLTexture9::UnlockRect(UINT Level)
{
    if (Level >= levels.size() || !levels[Level].locked)
        return D3DERR_INVALIDCALL;
    MipLevel& level = levels[Level];
    // The lock is released before anything can fail, so a failed upload still leaves the level
    // lockable again.
    level.locked = false;
    if (level.readOnly)
        return D3D_OK;
    if (!device.MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    glActiveTexture(GLDevice9::ScratchTextureUnit);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const unsigned char* pixels = level.pixels.data();
    std::vector<unsigned char> swapped;
    // The swap is done on a copy, so the kept level stays in A8R8G8B8 order for later locks.
    if constexpr (ArgbSwappedOnCpu) {
        if (OutOfMemoryOnBadAlloc([&] {
                swapped = level.pixels;
                return D3D_OK;
            }) != D3D_OK)
            return E_OUTOFMEMORY;
        SwapRedAndBlue(swapped.data(), swapped.size() / 4);
        pixels = swapped.data();
    }
    // The whole level is sent, whatever rectangle was locked.
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(Level), 0, 0, static_cast<GLsizei>(level.width),
                    static_cast<GLsizei>(level.height), ArgbPixelFormat, ArgbPixelType, pixels);
    CheckGLErrors("IDirect3DTexture9::UnlockRect");
    return D3D_OK;
}
