// A 2D A8R8G8B8 texture in the managed pool: a copy of every level stays in
// memory for LockRect, and UnlockRect sends the level to GL. Sampled with point
// filtering and wrapping, Direct3D 9's default sampler state.
#pragma once

#include "GLDeviceObject.h"

#include "GLApi.h"

#include <cstdint>
#include <vector>

class GLTexture9 final : public IDirect3DTexture9, public GLDeviceObject {
public:
    struct MipLevel {
        UINT width;
        UINT height;
        std::vector<std::uint8_t> pixels;  // A8R8G8B8 rows, top row first, pitch width × 4
        bool locked = false;
        bool readOnly = false;
    };

    // The zeroed levels of a texture; levelCount: 1 … the full chain, already
    // checked by the device. Throws std::bad_alloc: made before the texture, so
    // that its GL object is made only once the memory is there.
    static std::vector<MipLevel> ZeroLevels(UINT width, UINT height, UINT levelCount);
    GLTexture9(GLDevice9& device, std::vector<MipLevel> zeroLevels);

    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;

    GLuint Name() const { return name; }

private:
    ~GLTexture9() override;

    std::vector<MipLevel> levels;
    GLuint name = 0;
};

// Number of levels of a full mipmap chain down to 1 × 1.
UINT FullMipChainLength(UINT width, UINT height);
