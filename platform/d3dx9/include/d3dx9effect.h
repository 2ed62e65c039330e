// D3DX9's effect: techniques of numbered passes with their shaders, and the
// parameters (matrices, vectors, textures) that the passes read, found by name.
//
// Where it differs from D3DX9:
// - The source is our own text format (see EffectParser.h) holding GLSL 330 core
//   bodies for the device's CreateVertexShader/CreatePixelShader, not HLSL.
// - Passes are addressed by the number written in the source: BeginPass(i) runs
//   "pass i", and Begin reports the highest pass number + 1.
// - Parameters take fixed registers (float4x4: 4 constant registers, float4: 1,
//   from c0 in declaration order; texture: the next sampler from s0). BeginPass
//   sets the pass's shaders, uploads every parameter's registers to both stages
//   and binds the texture parameters; a Set* after BeginPass takes effect at the
//   next BeginPass (there is no CommitChanges).
// - The effect never saves or restores device state, with or without
//   D3DXFX_DONOTSAVESTATE, and passes set no render states.
// - D3DXCreateEffect: macro definitions are honoured (as #define lines before
//   every shader); include handlers and effect pools are not supported (non-null
//   → D3DERR_INVALIDCALL); the compile flags are accepted and ignored. A source
//   or shader error returns D3DXERR_INVALIDDATA and, when asked for, a listing
//   of lines "effect(LINE): error: MESSAGE" naming effect-source lines.
// - Handles are the parameter's or technique's name; a name may be passed
//   wherever a handle is expected.
#pragma once

#include "d3dx9core.h"
#include "d3dx9math.h"

using D3DXHANDLE = const char*;

// Begin flags.
constexpr DWORD D3DXFX_DONOTSAVESTATE = 1 << 0;

// Compile flags.
constexpr DWORD D3DXSHADER_SKIPVALIDATION = 1 << 1;

// A macro definition for the effect's shaders; an array of them ends with
// {nullptr, nullptr}.
struct D3DXMACRO {
    LPCSTR Name;
    LPCSTR Definition;
};

// Not supported; declared so that the creation call keeps its shape.
struct ID3DXInclude;
struct ID3DXEffectPool;

struct ID3DXEffect : IUnknown {
    // Selects the technique by handle or name. The first technique of the source
    // is selected at creation.
    virtual HRESULT SetTechnique(D3DXHANDLE hTechnique) = 0;
    // pPasses (may be null) receives the highest pass number + 1.
    virtual HRESULT Begin(UINT* pPasses, DWORD Flags) = 0;
    virtual HRESULT BeginPass(UINT Pass) = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;
    // hParameter must be null (no nested parameters); an unknown name gives null.
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) = 0;
    // Through a null or unknown handle, or one of another type: nothing is set and
    // the result is D3DERR_INVALIDCALL.
    virtual HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) = 0;
    virtual HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) = 0;
    // The effect holds a reference to the texture until another is set or the
    // effect is released.
    virtual HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) = 0;

protected:
    ~ID3DXEffect() = default;
};
using LPD3DXEFFECT = ID3DXEffect*;

// Compiles the effect source pSrcData (SrcDataLen bytes, need not be
// NUL-terminated) on pDevice, which the effect keeps a reference to. On success
// *ppEffect holds one reference and *ppCompilationErrors (if not null) is null;
// on a source or shader error *ppEffect is null and *ppCompilationErrors holds
// the listing.
HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataLen,
                         const D3DXMACRO* pDefines, ID3DXInclude* pInclude, DWORD Flags,
                         ID3DXEffectPool* pPool, ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors);
