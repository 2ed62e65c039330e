// D3DX9's texture loader, for PNG images.
//
// Where it differs from D3DX9: only PNG is read (any colour type and bit depth,
// tRNS transparency applied); the texture has the image's own size (no rounding
// to powers of two), one level, format D3DFMT_A8R8G8B8, in D3DPOOL_MANAGED.
// Images larger than 4096 pixels on a side are refused.
#pragma once

#include "d3dx9core.h"

// A damaged, truncated or non-PNG buffer gives D3DXERR_INVALIDDATA and leaves
// *ppTexture null; a failure of the device is passed on.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture);
