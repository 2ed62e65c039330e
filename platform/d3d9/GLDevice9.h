// The device, on one GL context made on the application's window by the host
// (GLHost.h): OpenGL 3.3 core on the desktop, WebGL 2 in the browser.
// All of its backend state is here: the context, the back buffer and its depth
// buffer, the render states as set, the bound objects, the shader constants, the
// linked programs and the two stream buffers that draws from memory go through.
#pragma once

#include "GLGuardBand.h"
#include "GLHost.h"
#include "GLProgramCache.h"
#include "GLShaderConstants.h"
#include "GLStreamBuffer.h"
#include "ReferenceCounted.h"
#include "d3d9.h"

#include "GLApi.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class GLDeviceObject;
class GLSurface9;
class GLVertexDeclaration9;

class GLDevice9 final : public ReferenceCounted<IDirect3DDevice9> {
public:
    // Texture unit for uploads, apart from the sixteen that samplers use.
    static constexpr GLenum ScratchTextureUnit = GL_TEXTURE0 + 16;
    // Largest draw from memory, as the capabilities report it.
    static constexpr DWORD MaxPrimitiveCount = 0x00FFFFFF;
    static constexpr DWORD MaxVertexIndex    = 0x00FFFFFF;

    // Creates the device on the window after the present parameters were checked;
    // null with *result set when GL cannot be had. Holds a reference to direct3d.
    static GLDevice9* Create(IDirect3D9* direct3d, HWND window, const D3DPRESENT_PARAMETERS& parameters,
                             HRESULT* result);


    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                    const RGNDATA* pDirtyRegion) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;

    HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                          IDirect3DSurface9** ppBackBuffer) override;
    HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
    HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;

    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
    HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                    IDirect3DVertexDeclaration9** ppDecl) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;

    HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
    HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
    HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
    HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                            UINT VertexStreamZeroStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                   UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

    const char* GetLastShaderLog() override { return lastShaderLog.c_str(); }

    // Direct3DPresentUnpaced9: every device of the process presents unpaced while set.
    static void PresentUnpaced(bool unpaced) { presentUnpaced = unpaced; }

    // For the device's objects: makes the context current on the window, or on a
    // hidden window of the device's own once the application's is gone.
    bool MakeContextCurrent();
    // Deletes a shader and the programs linked from it (as its object goes).
    void ForgetShader(GLuint shader);

private:
    GLDevice9(IDirect3D9* direct3d, std::unique_ptr<GLHostContext> host);
    ~GLDevice9();

    HRESULT CreateBackBuffer(const D3DPRESENT_PARAMETERS& parameters);
    template <class Shader, class Interface>
    HRESULT CreateShader(GLenum stage, const DWORD* function, Interface** shader);
    void SetDefaultStates(bool depthBufferPresent);
    void BindRenderTarget(GLSurface9* surface);
    // Replaces a held binding, holding the new object before letting go of the old.
    static void Rebind(GLDeviceObject*& binding, GLDeviceObject* object);
    // The program of the current shaders, in use and with its uniforms up to date.
    bool PrepareProgram();
    // The draws' bodies, which may throw std::bad_alloc.
    HRESULT DrawPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);
    HRESULT DrawIndexedPrimitives(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount, UINT primitiveCount,
                                  const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride);
    // Streams the vertices and points the attributes the current program reads
    // at them; *firstVertex is where they start in the stream buffer.
    bool StreamVertices(const void* vertices, std::uint64_t vertexCount, UINT stride, GLint* firstVertex);
    // Streams 16-bit indices and draws them, each index + baseVertex naming a
    // vertex of the vertex stream.
    bool DrawStreamedIndices(GLenum mode, const unsigned char* indices, std::uint64_t indexCount, GLint baseVertex);

    IDirect3D9* direct3d;
    std::unique_ptr<GLHostContext> host;  // the context on the application's window

    // Back buffer: colour and depth renderbuffers, the surface drawn through them.
    GLuint backBufferColor = 0;
    GLuint depthBuffer = 0;  // 16-bit; 0 without EnableAutoDepthStencil
    GLSurface9* backBuffer = nullptr;
    bool inScene = false;

    // Direct3DPresentUnpaced9's setting; the host paces by it (GLHost.h).
    static inline bool presentUnpaced = false;
    GLint maxTextureSize = 0;
    GLint maxCubeMapSize = 0;
    GLint maxViewportSize[2] = {};
    GLGuardBand guardBand;  // of the bound render target

    // Render states that later calls need (Direct3D 9's defaults first). Lighting
    // and antialiased lines are accepted and ignored (see d3d9.h).
    DWORD zWriteEnable = TRUE;
    DWORD srcBlend = D3DBLEND_ONE;
    DWORD destBlend = D3DBLEND_ZERO;

    // Bound objects, each held while bound.
    GLSurface9* renderTarget = nullptr;
    GLDeviceObject* renderTargetHold = nullptr;
    std::array<GLDeviceObject*, 16> textures{};
    std::array<GLDeviceObject*, 4> vertexTextures{};  // D3DVERTEXTEXTURESAMPLER0..3, recorded only
    GLVertexDeclaration9* declaration = nullptr;
    GLDeviceObject* declarationHold = nullptr;
    GLDeviceObject* vertexShaderHold = nullptr;
    GLDeviceObject* pixelShaderHold = nullptr;
    GLuint vertexShader = 0;
    GLuint pixelShader = 0;

    // Shaders and constants.
    GLShaderConstants vertexConstants;
    GLShaderConstants pixelConstants;
    GLProgramCache programs;
    GLShaderProgram* currentProgram = nullptr;  // in use; null after a shader changes
    std::string lastShaderLog;

    // Vertex streaming: one vertex array object, one vertex and one index buffer.
    GLuint vertexArray = 0;
    std::unique_ptr<GLStreamBuffer> vertexStream;
    std::unique_ptr<GLStreamBuffer> indexStream;
    const GLVertexDeclaration9* attributesDeclaration = nullptr;  // what the attributes point at
    UINT attributesStride = 0;
    unsigned attributesPointed = 0;  // by location: pointed at the declaration with the stride
    unsigned attributesEnabled = 0;  // by location: enabled arrays
};
