// A recording stand-in for the device and the effect, chosen at link time by the
// scene's unit tests: it keeps the render states, records every draw with the
// states and the pass in force, counts references, and fails creations on demand.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "SceneVertex.h"
#include "d3d9.h"
#include "d3dx9.h"

// Reference counting without deletion: the test owns every object and checks
// afterwards that each reference handed out was given back exactly once.
template <class Interface>
class Referenced : public Interface {
public:
    ULONG AddRef() override { return static_cast<ULONG>(++references); }
    ULONG Release() override
    {
        if (--references < 0)
            overReleased = true;
        return static_cast<ULONG>(references < 0 ? 0 : references);
    }
    int references = 0;
    bool overReleased = false;
};

class RecordingSurface final : public Referenced<IDirect3DSurface9> {
public:
    RecordingSurface(UINT width, UINT height) : width(width), height(height) {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect() override { return D3DERR_INVALIDCALL; }
    UINT width;
    UINT height;
};

class RecordingTexture final : public Referenced<IDirect3DTexture9> {
public:
    RecordingTexture(UINT width, UINT height) : width(width), height(height), texels(std::size_t{width} * height) {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT) override { return D3D_OK; }
    UINT width;
    UINT height;
    std::vector<DWORD> texels;
};

class RecordingCubeTexture final : public Referenced<IDirect3DCubeTexture9> {
public:
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    std::array<RecordingSurface, 6> faces{{{512, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512}}};
    std::vector<D3DCUBEMAP_FACES> facesAsked;
};

class RecordingDeclaration final : public Referenced<IDirect3DVertexDeclaration9> {
public:
    std::vector<D3DVERTEXELEMENT9> elements;  // the end marker included
};

// One draw, with what was in force when it was made.
struct RecordedDraw {
    int pass;                 // the effect's begun pass, −1 outside any
    D3DPRIMITIVETYPE type;
    UINT primitiveCount;
    bool indexed;
    DWORD zEnable;
    DWORD zWriteEnable;
    DWORD alphaBlendEnable;
    DWORD blendOp;
    DWORD sourceBlend;
    DWORD destinationBlend;
    DWORD antialiasedLines;
    std::vector<SceneVertex> firstVertices;  // up to four
};

class RecordingEffect;

class RecordingDevice final : public Referenced<IDirect3DDevice9> {
public:
    RecordingDevice();

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** cube, HANDLE* shared) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) override;
    HRESULT CreateVertexShader(const DWORD*, IDirect3DVertexShader9**) override { return D3DERR_INVALIDCALL; }
    HRESULT CreatePixelShader(const DWORD*, IDirect3DPixelShader9**) override { return D3DERR_INVALIDCALL; }
    HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return D3D_OK; }
    HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return D3D_OK; }
    HRESULT SetVertexShaderConstantF(UINT, const float*, UINT) override { return D3D_OK; }
    HRESULT SetPixelShaderConstantF(UINT, const float*, UINT) override { return D3D_OK; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT count,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override;
    const char* GetLastShaderLog() override { return ""; }

    // Every call of note, in order, e.g. "SetTexture 257 null". The frame's steps
    // that make no device call are noted where their effect first shows, before
    // the next call: "(camera moved)" when the shown angles changed, "(grid
    // stepped)" when the grid's buffers were exchanged, "(tracers advanced)" when
    // the first particle's previous position was rewritten.
    std::vector<std::string> calls;
    void Note(std::string call);
    // Forgets the calls and draws so far and takes the state above as seen.
    void StartRecording();
    std::vector<RecordedDraw> draws;
    std::array<DWORD, 256> renderStates{};
    RecordingEffect* effect = nullptr;  // asked for the begun pass at each draw

    bool failDeclaration = false;
    bool failCubeTexture = false;
    RecordingSurface backBuffer{640, 480};
    RecordingSurface* renderTarget = nullptr;
    RecordingDeclaration declaration;
    RecordingCubeTexture cubeTexture;
    std::vector<RecordingTexture*> textures;  // owned: what CreateTexture made
    ~RecordingDevice();

private:
    struct Snapshot {
        float cameraYaw;
        float cameraPitch;
        const void* currentCells;
        float firstPreviousX;
    };
    static Snapshot Look();
    Snapshot seen{};

    // A draw of `count` primitives with the pass and the states now in force.
    RecordedDraw DrawInForce(D3DPRIMITIVETYPE type, UINT count, bool indexed) const;
};

class RecordingEffect final : public Referenced<ID3DXEffect> {
public:
    explicit RecordingEffect(RecordingDevice& device) : device(device) { device.effect = this; }

    HRESULT SetTechnique(D3DXHANDLE technique) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT EndPass() override;
    HRESULT End() override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;

    RecordingDevice& device;
    int pass = -1;
    bool begun = false;
    IDirect3DBaseTexture9* baseTexture = nullptr;
    D3DXVECTOR4 eyePosition{};
};
