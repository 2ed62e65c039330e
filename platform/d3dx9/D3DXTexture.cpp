// D3DXCreateTextureFromFileInMemory: decode the PNG, then fill a one-level
// A8R8G8B8 texture through LockRect. A8R8G8B8 is the 32-bit value 0xAARRGGBB,
// so in memory each texel is B, G, R, A.
#include "d3dx9tex.h"

#include "PngImage.h"

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture)
{
    // *ppTexture is nulled before the other checks, so every failure after this leaves the caller
    // with a null texture.
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    if (!pDevice || !pSrcData)
        return D3DERR_INVALIDCALL;
    const std::optional<RgbaImage> image = DecodePng(pSrcData, SrcDataSize);
    if (!image)
        return D3DXERR_INVALIDDATA;

    IDirect3DTexture9* texture = nullptr;
    // One mip level in the managed pool, sized to the decoded image.
    HRESULT result = pDevice->CreateTexture(image->width, image->height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                            &texture, nullptr);
    if (FAILED(result))
        return result;
    D3DLOCKED_RECT locked;
    result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) {
        texture->Release();
        return result;
    }
    // Pitch is the byte stride of locked rows and may exceed width × 4; a negative or shorter
    // stride is rejected before any row is written.
    if (locked.Pitch < 0 || static_cast<uint32_t>(locked.Pitch) < image->width * 4) {
        texture->UnlockRect(0);
        texture->Release();
        return D3DERR_INVALIDCALL;
    }
    for (uint32_t y = 0; y < image->height; ++y) {
        // Source rows are packed RGBA, width × 4 bytes apart; destination rows are Pitch bytes
        // apart.
        const uint8_t* source = &image->pixels[size_t{y} * image->width * 4];
        uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch;
        for (uint32_t x = 0; x < image->width; ++x) {
            // R and B swap places: source byte 2 (B) goes to byte 0 and source byte 0 (R) to byte
            // 2; G and A keep their positions.
            row[4 * x + 0] = source[4 * x + 2];
            row[4 * x + 1] = source[4 * x + 1];
            row[4 * x + 2] = source[4 * x + 0];
            row[4 * x + 3] = source[4 * x + 3];
        }
    }
    // Unlocked before it is handed out; the caller receives the texture's single reference.
    texture->UnlockRect(0);
    *ppTexture = texture;
    return D3D_OK;
}
