// The Direct3D 9 interfaces, types and constants tankflow uses, with Direct3D 9's
// names, argument order and values, implemented on OpenGL 3.3 core (SDL2 +
// libepoxy) in the module d3d9.so (d3d9.dll on Windows, loaded from the
// executable's folder by full path, as Win32.h says), which the renderer loads
// at run time and reaches only through Direct3DCreate9. On Windows the heap
// settings below are not made (HeapSettingsWindows.cpp). In the browser the
// same device runs on WebGL 2 (html5.h), linked into the program and found by
// LoadLibraryA in a table; the differences are at the end of the list below.
//
// Implemented: the Direct3D interface (capabilities, adapter identity, device
// creation on a window), and a device with an offscreen back buffer (640 × 480 in
// the program) and its 16-bit depth buffer, scenes, the render states below,
// clearing, render targets (the back buffer and the faces of a cube render
// target), vertex declarations, A8R8G8B8 textures in the managed pool with
// LockRect/UnlockRect, shaders with their constant registers and samplers, draws
// from memory, presentation. Direct3D 9's conventions hold: clip-space depth
// 0..1, y up in clip space, pixel centres on integer coordinates (a quad shifted
// by half a pixel maps one texel to one pixel), D3DCOLOR as ARGB with alpha in
// the top byte, render targets stored and read back top row first.
//
// Where it differs from Direct3D 9:
// - Shaders are GLSL 330 core source text, not bytecode: CreateVertexShader and
//   CreatePixelShader take a NUL-terminated source body cast to const DWORD*. The
//   device puts its own prologue in front (inputs in_POSITION0, in_COLOR0,
//   in_TEXCOORD0, in_COLOR1, in_TEXCOORD1; constant registers d3d_vsc[256] and
//   d3d_psc[224]; samplers d3d_s0 … d3d_s15; output out_COLOR0; then "#line 1")
//   and turns the body's gl_Position from Direct3D's clip conventions into GL's.
//   The compiler's log is kept for GetLastShaderLog, our one added method.
// - No fixed-function pipeline: a draw needs a vertex and a pixel shader.
// - The device is never lost; there is no Reset. The back buffer is an offscreen
//   render target of the size in the present parameters, whatever the window's
//   size; Present scales it to the window's current drawable size.
// - D3DPRESENT_INTERVAL_ONE (and DEFAULT) is kept even where the swap interval
//   cannot be set (Xvfb) or is set and ignored (the offscreen driver): Present
//   then waits for the display's next retrace time itself, by a steady clock
//   (PresentPacer.h). D3DPRESENT_INTERVAL_IMMEDIATE never waits.
// - Present takes no rectangles, window override or dirty region (all null).
//   Clear clears the whole render target: no rectangles, no stencil.
// - Antialiased lines are declined: LineCaps lacks D3DLINECAPS_ANTIALIAS and
//   D3DRS_ANTIALIASEDLINEENABLE is accepted and ignored. GL's smooth lines more
//   than double the frame time on a software rasteriser (tankflow-gl-bench), and
//   were seen to leak into later unsmoothed draws.
// - D3DRS_LIGHTING is accepted and does nothing (there is no fixed function).
// - Reading a render target back: LockRect with D3DLOCK_READONLY on its surface
//   (the back buffer or a cube face) gives its pixels, A8R8G8B8, top row first.
// - Textures are sampled with point filtering and wrapping, Direct3D 9's default
//   sampler state; there are no sampler states to set.
// - Each device has a GL context of its own, made current by each call that
//   needs it; every call comes from one thread. A face of a cube render target
//   has a depth buffer only when the device's covers it (not 512 on 640 × 480).
// - Creation accepts windowed devices only, the format A8R8G8B8, D16 or no
//   depth, no multisampling, D3DSWAPEFFECT_DISCARD; more than 3 back buffers
//   fail with the count corrected in the parameters, as in Direct3D 9. Textures:
//   A8R8G8B8 in the managed pool; cube textures: one-level render targets in the
//   default pool. Draws: line lists and triangle strips, 16-bit indices, which
//   must lie within the vertices handed over.
// - D3DCAPS9 and D3DADAPTER_IDENTIFIER9 hold only the fields listed.
// - Creating a device raises glibc's heap trim threshold, top pad and mmap
//   threshold for the whole process (HeapSettings.h), so that the software
//   rasteriser's per-frame memory is not given back and faulted in again every
//   frame; each one the user set through glibc's own environment variable or
//   GLIBC_TUNABLES is left as the user chose it.
// - No C++ exception leaves a call: one whose memory cannot be had returns
//   E_OUTOFMEMORY and leaves nothing behind (AllocationPolicy.h).
// - Interfaces are C++ abstract classes counted through AddRef/Release; there is
//   no QueryInterface. A resource keeps its device alive while the application
//   holds it; what the device has bound it keeps alive until unbound.
// - In the browser: shaders are GLSL ES 3.00 bodies under the same prologue
//   (`#version 300 es`, high precision; d3d_vsc[224], so that the vertex stage
//   keeps within WebGL 2's 256 uniform vectors), with in_COLORn swizzled from the
//   R, G, B, A bytes WebGL 2 reads; A8R8G8B8 texels and read-backs have red and
//   blue swapped on the CPU; the device uses the canvas's one context; Present
//   draws into the canvas and yields to the browser until its next animation
//   frame, which paces the program at every interval, D3DPRESENT_INTERVAL_IMMEDIATE
//   included (a browser shows the canvas at its animation frames only); only
//   Direct3DPresentUnpaced9 yields without waiting; a C++ exception aborts
//   (Emscripten's default), so E_OUTOFMEMORY is not returned there.
#pragma once

#include "Win32.h"

#include <cstdint>

// Scalar and handle types Direct3D 9 adds to the window layer's.
using ULONG    = std::uint32_t;
using INT      = int;
using HRESULT  = LONG;
using HANDLE   = void*;
using D3DCOLOR = DWORD;  // 0xAARRGGBB

// A region of a window, as Present takes it (always null here).
struct RGNDATA;

// Result codes.
constexpr HRESULT D3D_OK                  = 0;
constexpr HRESULT E_FAIL                  = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY           = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT D3DERR_NOTAVAILABLE     = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL      = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The SDK version Direct3DCreate9 expects.
constexpr UINT D3D_SDK_VERSION = 32;

// Adapters and device types.
constexpr UINT D3DADAPTER_DEFAULT = 0;
enum D3DDEVTYPE : DWORD {
    D3DDEVTYPE_HAL = 1,
};

// Device creation behaviour flags.
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;

// Surface formats: the colour format, the depth format, the index format.
enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN  = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_D16      = 80,
    D3DFMT_INDEX16  = 101,
};

// Multisampling (none), swap effects and presentation intervals.
enum D3DMULTISAMPLE_TYPE : DWORD {
    D3DMULTISAMPLE_NONE = 0,
};
enum D3DSWAPEFFECT : DWORD {
    D3DSWAPEFFECT_DISCARD = 1,
};
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT   = 0x00000000;
constexpr UINT D3DPRESENT_INTERVAL_ONE       = 0x00000001;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// Memory pools, resource types and resource usages.
enum D3DPOOL : DWORD {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
};
enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE     = 1,
    D3DRTYPE_TEXTURE     = 3,
    D3DRTYPE_CUBETEXTURE = 5,
};
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x00000001;

// Faces of a cube texture, in Direct3D's order.
enum D3DCUBEMAP_FACES : DWORD {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Back-buffer kind for GetBackBuffer.
enum D3DBACKBUFFER_TYPE : DWORD {
    D3DBACKBUFFER_TYPE_MONO = 0,
};

// Render states and their values.
enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE               = 7,
    D3DRS_ZWRITEENABLE          = 14,
    D3DRS_SRCBLEND              = 19,
    D3DRS_DESTBLEND             = 20,
    D3DRS_CULLMODE              = 22,
    D3DRS_ALPHABLENDENABLE      = 27,
    D3DRS_LIGHTING              = 137,
    D3DRS_BLENDOP               = 171,
    D3DRS_ANTIALIASEDLINEENABLE = 176,
};
enum D3DZBUFFERTYPE : DWORD {
    D3DZB_FALSE = 0,
    D3DZB_TRUE  = 1,
};
enum D3DCULL : DWORD {
    D3DCULL_NONE = 1,
    D3DCULL_CW   = 2,
    D3DCULL_CCW  = 3,
};
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO        = 1,
    D3DBLEND_ONE         = 2,
    D3DBLEND_SRCALPHA    = 5,
    D3DBLEND_INVSRCALPHA = 6,
};
enum D3DBLENDOP : DWORD {
    D3DBLENDOP_ADD = 1,
};

// Clear flags.
constexpr DWORD D3DCLEAR_TARGET  = 0x00000001;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x00000002;

// Lock flags.
constexpr DWORD D3DLOCK_READONLY = 0x00000010;

// Primitive types of the draws.
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_LINELIST      = 2,
    D3DPT_TRIANGLESTRIP = 5,
};

// Vertex declaration elements: data types, method, usages, the end marker.
enum D3DDECLTYPE : BYTE {
    D3DDECLTYPE_FLOAT2   = 1,
    D3DDECLTYPE_FLOAT4   = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UNUSED   = 17,
};
enum D3DDECLMETHOD : BYTE {
    D3DDECLMETHOD_DEFAULT = 0,
};
enum D3DDECLUSAGE : BYTE {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_COLOR    = 10,
};
struct D3DVERTEXELEMENT9 {
    WORD Stream;      // 0; 0xFF ends the declaration
    WORD Offset;      // bytes from the start of the vertex
    BYTE Type;        // D3DDECLTYPE
    BYTE Method;      // D3DDECLMETHOD
    BYTE Usage;       // D3DDECLUSAGE
    BYTE UsageIndex;
};
#define D3DDECL_END() {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}

// Samplers: 0..15 for pixel shaders; the vertex-texture samplers follow the
// displacement-map sampler.
constexpr DWORD D3DDMAPSAMPLER           = 256;
constexpr DWORD D3DVERTEXTEXTURESAMPLER0 = D3DDMAPSAMPLER + 1;
constexpr DWORD D3DVERTEXTEXTURESAMPLER1 = D3DDMAPSAMPLER + 2;
constexpr DWORD D3DVERTEXTEXTURESAMPLER2 = D3DDMAPSAMPLER + 3;
constexpr DWORD D3DVERTEXTEXTURESAMPLER3 = D3DDMAPSAMPLER + 4;

// Shader versions as the capabilities report them.
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | (major << 8) | minor; }

// Line capabilities.
constexpr DWORD D3DLINECAPS_TEXTURE   = 0x00000001;
constexpr DWORD D3DLINECAPS_ZTEST     = 0x00000002;
constexpr DWORD D3DLINECAPS_BLEND     = 0x00000004;
constexpr DWORD D3DLINECAPS_ANTIALIAS = 0x00000020;

// Device capabilities (the fields the program and its tests read).
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT       AdapterOrdinal;
    DWORD      PresentationIntervals;  // D3DPRESENT_INTERVAL_* bits offered
    DWORD      LineCaps;               // D3DLINECAPS_*
    DWORD      MaxTextureWidth;
    DWORD      MaxTextureHeight;
    DWORD      MaxPrimitiveCount;
    DWORD      MaxVertexIndex;
    DWORD      MaxStreams;
    DWORD      MaxStreamStride;
    DWORD      VertexShaderVersion;    // D3DVS_VERSION(major, minor)
    DWORD      MaxVertexShaderConst;   // constant registers c0..
    DWORD      PixelShaderVersion;     // D3DPS_VERSION(major, minor)
};

// Adapter identity (the fields the program reads; texts NUL-terminated).
constexpr int MAX_DEVICE_IDENTIFIER_STRING = 512;
struct D3DADAPTER_IDENTIFIER9 {
    char  Driver[MAX_DEVICE_IDENTIFIER_STRING];       // the GL vendor string
    char  Description[MAX_DEVICE_IDENTIFIER_STRING];  // the GL renderer string
    char  DeviceName[32];                             // the SDL video driver's name
};

// Present parameters, as CreateDevice takes them.
struct D3DPRESENT_PARAMETERS {
    UINT                BackBufferWidth;
    UINT                BackBufferHeight;
    D3DFORMAT           BackBufferFormat;
    UINT                BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD               MultiSampleQuality;
    D3DSWAPEFFECT       SwapEffect;
    HWND                hDeviceWindow;
    BOOL                Windowed;
    BOOL                EnableAutoDepthStencil;
    D3DFORMAT           AutoDepthStencilFormat;
    DWORD               Flags;
    UINT                FullScreen_RefreshRateInHz;
    UINT                PresentationInterval;
};

// Surface description, as GetDesc and GetLevelDesc fill it.
struct D3DSURFACE_DESC {
    D3DFORMAT           Format;
    D3DRESOURCETYPE     Type;
    DWORD               Usage;
    D3DPOOL             Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD               MultiSampleQuality;
    UINT                Width;
    UINT                Height;
};

// A locked rectangle: bytes per row and the first byte of the top row.
struct D3DLOCKED_RECT {
    INT   Pitch;
    void* pBits;
};

// A rectangle of a render target, as Clear takes it (always none here).
struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// Reference counting, the base of every interface.
struct IUnknown {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Anything the device creates.
struct IDirect3DResource9 : IUnknown {
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    ~IDirect3DResource9() = default;
};

// A 2D image: the back buffer, or a face of a cube render target.
struct IDirect3DSurface9 : IDirect3DResource9 {
    virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect() = 0;

protected:
    ~IDirect3DSurface9() = default;
};

// What SetTexture accepts.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
    virtual DWORD GetLevelCount() = 0;

protected:
    ~IDirect3DBaseTexture9() = default;
};

// A 2D texture in the managed pool, filled through LockRect/UnlockRect.
struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT UnlockRect(UINT Level) = 0;

protected:
    ~IDirect3DTexture9() = default;
};

// A cube render target; its face surfaces count towards the cube's references.
struct IDirect3DCubeTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                      IDirect3DSurface9** ppCubeMapSurface) = 0;

protected:
    ~IDirect3DCubeTexture9() = default;
};

// The layout of the vertices of a draw.
struct IDirect3DVertexDeclaration9 : IUnknown {
protected:
    ~IDirect3DVertexDeclaration9() = default;
};

// Compiled shaders.
struct IDirect3DVertexShader9 : IUnknown {
protected:
    ~IDirect3DVertexShader9() = default;
};
struct IDirect3DPixelShader9 : IUnknown {
protected:
    ~IDirect3DPixelShader9() = default;
};

// The device: resources, state, draws and presentation.
struct IDirect3DDevice9 : IUnknown {
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect,
                            HWND hDestWindowOverride, const RGNDATA* pDirtyRegion) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color,
                          float Z, DWORD Stencil) = 0;

    virtual HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                  IDirect3DSurface9** ppBackBuffer) = 0;
    virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
    virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;

    virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                  D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
    virtual HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                      D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture,
                                      HANDLE* pSharedHandle) = 0;
    virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;

    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                            IDirect3DVertexDeclaration9** ppDecl) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;

    // pFunction: NUL-terminated GLSL 330 core source body, cast to const DWORD*.
    virtual HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0;
    virtual HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData,
                                             UINT Vector4fCount) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData,
                                            UINT Vector4fCount) = 0;

    // Data from memory, read during the call only.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                           UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                           D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                           UINT VertexStreamZeroStride) = 0;

    // Our addition: the compiler's log of the last CreateVertexShader or
    // CreatePixelShader ("" when it succeeded), lines numbered as in the body
    // (or as its #line directives say). Valid until the next shader creation.
    virtual const char* GetLastShaderLog() = 0;

protected:
    ~IDirect3DDevice9() = default;
};

// The Direct3D interface: adapter queries and device creation.
struct IDirect3D9 : IUnknown {
    virtual HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) = 0;
    virtual HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) = 0;
    virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice9** ppReturnedDeviceInterface) = 0;

protected:
    ~IDirect3D9() = default;
};

// The module's entry point, found with GetProcAddress(module, "Direct3DCreate9").
// Null when SDK version is not D3D_SDK_VERSION or SDL's video cannot start.
extern "C" IDirect3D9* Direct3DCreate9(UINT SDKVersion);
using Direct3DCreate9Function = IDirect3D9* (*)(UINT SDKVersion);

// The opt-out of analysis by graphics-profiling tools. GL has no such switch for
// tools to honour, so this does nothing. Not in the module: the program links it
// (target tankflow_d3d9_perf), as the module is only ever loaded at run time.
void D3DPERF_SetOptions(DWORD dwOptions);

// Our addition, for tools that run the program's frames as fast as they can be
// drawn (the capture tool, the frame benchmark, the program's in-process tests),
// found with GetProcAddress(module, "Direct3DPresentUnpaced9"): while TRUE,
// every device of the process presents as D3DPRESENT_INTERVAL_IMMEDIATE does,
// whatever its present parameters asked. The program never calls it.
extern "C" void Direct3DPresentUnpaced9(BOOL unpaced);
using Direct3DPresentUnpaced9Function = void (*)(BOOL unpaced);
