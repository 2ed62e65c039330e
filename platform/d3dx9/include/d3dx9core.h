// D3DX9's buffer interface, in which the effect compiler hands back its error
// listing, and D3DX9's result code for data it cannot read.
#pragma once

#include "d3d9.h"

// D3DX9's "invalid data" result: a source or file that cannot be read.
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// A block of bytes owned by D3DX. The error listings are NUL-terminated text;
// GetBufferSize counts the terminating NUL.
struct ID3DXBuffer : IUnknown {
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    ~ID3DXBuffer() = default;
};
using LPD3DXBUFFER = ID3DXBuffer*;
