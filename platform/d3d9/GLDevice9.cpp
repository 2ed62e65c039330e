// The device, on one GL context made on the application's window.
#include "GLDevice9.h"

#include "AllocationPolicy.h"
#include "D3D9ToGL.h"
#include "GLCheck.h"
#include "GLCubeTexture9.h"
#include "GLHost.h"
#include "GLSLCompiler.h"
#include "GLShader9.h"
#include "GLSurface9.h"
#include "GLTexture9.h"
#include "GLVertexDeclaration9.h"
#include "VertexInputs.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {

// Room for the heaviest draw of a frame (65 536 lines of 40-byte vertices,
// 5.2 MB) three times over before the ring wraps; indices are few.
constexpr std::size_t VertexStreamBytes = 16u << 20;
// 256 KiB is 131 072 16-bit indices, or 65 536 once they are widened to 32 bits for the browser.
constexpr std::size_t IndexStreamBytes  = 256u << 10;

// Vertices of a line list drawn between two flushes (an even number).
constexpr GLsizei FlushedPieceVertices = 32768;

}  // namespace

// Every failure sets *result and returns null. Once construction has succeeded, a half-made device
// is released as a whole, so nothing is left behind.
GLDevice9* GLDevice9::Create(IDirect3D9* direct3d, HWND window, const D3DPRESENT_PARAMETERS& parameters,
                             HRESULT* result)
{
    int width = 0;
    int height = 0;
    // The size is read only to reject a window it cannot be read from. The back buffer takes its
    // size from the parameters.
    if (!GLWindowSize(window, &width, &height)) {
        *result = D3DERR_INVALIDCALL;
        return nullptr;
    }
    std::unique_ptr<GLHostContext> host =
        GLHostContext::Create(window, parameters.PresentationInterval, presentUnpaced);
    if (host == nullptr) {
        *result = D3DERR_NOTAVAILABLE;
        return nullptr;
    }
    // The device's members allocate before its constructor's body makes
    // anything; the stream buffers are checked here.
    GLDevice9* device = nullptr;
    *result = OutOfMemoryOnBadAlloc([&] {
        // If a member's allocation throws, the constructor does not finish and device stays null.
        // *result is then E_OUTOFMEMORY from the wrapper.
        device = new GLDevice9(direct3d, std::move(host));
        return D3D_OK;
    });
    if (device == nullptr)
        return nullptr;
    *result = device->vertexStream == nullptr || device->indexStream == nullptr ? E_OUTOFMEMORY
                                                                                : device->CreateBackBuffer(parameters);
    if (*result != D3D_OK) {
        // Release reaches the destructor, which copes with a back buffer that was never made: a
        // null backBuffer is skipped, and GL ignores deleting renderbuffer name 0.
        device->Release();
        return nullptr;
    }
    return device;
}

GLDevice9::GLDevice9(IDirect3D9* direct3d, std::unique_ptr<GLHostContext> host)
    : direct3d(direct3d), host(std::move(host)),
      vertexConstants(VertexShaderConstants),
      pixelConstants(PixelShaderConstants)
{
    // The device holds a reference on the IDirect3D9 that made it and releases it last in the
    // destructor.
    direct3d->AddRef();
    // These limits are read once. They bound CreateBackBuffer, CreateTexture and
    // CreateCubeTexture, and maxViewportSize sizes the guard band in BindRenderTarget.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxCubeMapSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewportSize);
    // A core profile cannot draw without a bound vertex array object. All the attribute state that
    // StreamVertices tracks lives in this one.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    // The element array buffer binding belongs to the bound vertex array object, so the index
    // stream is made after it is bound. nothrow failures are checked in Create.
    vertexStream.reset(new (std::nothrow) GLStreamBuffer(GL_ARRAY_BUFFER, VertexStreamBytes));
    indexStream.reset(new (std::nothrow) GLStreamBuffer(GL_ELEMENT_ARRAY_BUFFER, IndexStreamBytes));
}

GLDevice9::~GLDevice9()
{
    // The context must be current before any GL object is deleted; another device or window may
    // have switched it.
    MakeContextCurrent();
    // Dropping every binding's hold first lets bound textures, shaders and the declaration go
    // while the context and caches they use still exist.
    Rebind(renderTargetHold, nullptr);
    for (GLDeviceObject*& texture : textures)
        Rebind(texture, nullptr);
    for (GLDeviceObject*& texture : vertexTextures)
        Rebind(texture, nullptr);
    Rebind(declarationHold, nullptr);
    Rebind(vertexShaderHold, nullptr);
    Rebind(pixelShaderHold, nullptr);
    // Undoes the hold taken in CreateBackBuffer. backBuffer is null when that call failed before
    // the surface was allocated.
    if (backBuffer != nullptr)
        backBuffer->Unhold();
    programs.Clear();
    vertexStream.reset();
    indexStream.reset();
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteRenderbuffers(1, &backBufferColor);
    glDeleteRenderbuffers(1, &depthBuffer);
    // The host goes last among the GL owners: its context must outlive every GL call above.
    host.reset();
    direct3d->Release();
}

HRESULT GLDevice9::CreateBackBuffer(const D3DPRESENT_PARAMETERS& parameters)
{
    const auto width = static_cast<GLsizei>(parameters.BackBufferWidth);
    const auto height = static_cast<GLsizei>(parameters.BackBufferHeight);
    // A size over the texture limit is reported as out of video memory, before any GL object is
    // made.
    if (width > maxTextureSize || height > maxTextureSize)
        return D3DERR_OUTOFVIDEOMEMORY;
    glGenRenderbuffers(1, &backBufferColor);
    glBindRenderbuffer(GL_RENDERBUFFER, backBufferColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // Without auto depth-stencil, depthBuffer stays 0. That later keeps the depth test off and
    // makes a Z clear an invalid call.
    if (parameters.EnableAutoDepthStencil) {
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    }
    // depthBuffer 0 gives the surface no depth attachment.
    backBuffer = new (std::nothrow) GLSurface9(*this, 0, nullptr, GL_RENDERBUFFER, backBufferColor, depthBuffer,
                                               parameters.BackBufferWidth, parameters.BackBufferHeight);
    if (backBuffer == nullptr)
        return E_OUTOFMEMORY;
    // The device's own hold keeps the back buffer alive whatever the application does with its
    // references; the destructor undoes it.
    backBuffer->Hold();
    // This tests the framebuffer bound for reading, which has to be the new surface's for the
    // check to mean anything.
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return D3DERR_OUTOFVIDEOMEMORY;
    // The back buffer must be the draw framebuffer before the clear below, since glClear acts on
    // the draw framebuffer.
    BindRenderTarget(backBuffer);
    SetDefaultStates(depthBuffer != 0);
    // A new back buffer is black, its depth at the far plane, rather than undefined.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    ClearDepthGL(1.0f);
    // SetDefaultStates left depth writes on, so the depth part of this clear is not masked away.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CheckGLErrors("IDirect3D9::CreateDevice");
    return D3D_OK;
}

// Direct3D 9's initial states: depth test on when there is a depth buffer,
// depth writes on, no blending (one, zero, add), counter-clockwise culling,
// depth function less-or-equal.
void GLDevice9::SetDefaultStates(bool depthBufferPresent)
{
    SetRenderState(D3DRS_ZENABLE, depthBufferPresent ? D3DZB_TRUE : D3DZB_FALSE);
    SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // CullModeToGL's mapping assumes this front-face winding.
    glFrontFace(GL_CCW);
    // Set directly because SetRenderState has no D3DRS_ZFUNC case; it stays less-or-equal.
    glDepthFunc(GL_LEQUAL);
    // GL dithers by default and Direct3D does not.
    glDisable(GL_DITHER);
}

bool GLDevice9::MakeContextCurrent()
{
    return host->MakeCurrent();
}

// Programs linked from this shader are dropped from the cache before it is deleted. The current
// program may be one of them, so the next PrepareProgram looks the pair up again.
void GLDevice9::ForgetShader(GLuint shader)
{
    MakeContextCurrent();
    programs.Forget(shader);
    glDeleteShader(shader);
    currentProgram = nullptr;
}

// The new object is held before the old one is unheld: when both are the same object, the unhold
// cannot drop its last hold and free it.
void GLDevice9::Rebind(GLDeviceObject*& binding, GLDeviceObject* object)
{
    if (object != nullptr)
        object->Hold();
    GLDeviceObject* previous = binding;
    binding = object;
    if (previous != nullptr)
        previous->Unhold();
}

// Only the nesting is tracked; neither call issues GL work.
HRESULT GLDevice9::BeginScene()
{
    if (inScene)
        return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT GLDevice9::EndScene()
{
    if (!inScene)
        return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT GLDevice9::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                           const RGNDATA* pDirtyRegion)
{
    // Only a present of the whole back buffer to the device's own window is supported.
    if (pSourceRect != nullptr || pDestRect != nullptr || hDestWindowOverride != nullptr || pDirtyRegion != nullptr)
        return D3DERR_INVALIDCALL;
    int drawableWidth = 0;
    int drawableHeight = 0;
    // Gives the drawable's size in pixels, which may differ from the back buffer's. When it fails,
    // the frame is not presented.
    if (!host->BeginPresent(&drawableWidth, &drawableHeight))
        return D3DERR_INVALIDCALL;
    // The back buffer is stored top row first and the window bottom row first:
    // the blit mirrors it while scaling it to the whole drawable.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer->Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Destination rows from drawableHeight down to 0 flip the image. GL_LINEAR filters the
    // scaling, for example an 800 × 600 back buffer onto a 1600 × 1200 drawable.
    glBlitFramebuffer(0, 0, static_cast<GLint>(backBuffer->Width()), static_cast<GLint>(backBuffer->Height()),
                      0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    host->EndPresent(presentUnpaced);
    // The blit bound the window as the draw framebuffer, so the current render target goes back.
    // The read framebuffer stays on the back buffer.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, renderTarget->Framebuffer());
    CheckGLErrors("IDirect3DDevice9::Present");
    return D3D_OK;
}

HRESULT GLDevice9::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // Every case below issues GL calls, so the context must be current first.
    if (!MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    GLenum factor = GL_ZERO;
    switch (State) {
    case D3DRS_ZENABLE:
        if (Value != D3DZB_FALSE && Value != D3DZB_TRUE)
            return D3DERR_INVALIDCALL;
        // D3DZB_TRUE without a depth buffer is accepted but leaves the test off.
        if (Value == D3DZB_TRUE && depthBuffer != 0)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        return D3D_OK;
    case D3DRS_ZWRITEENABLE:
        // The value is kept for Clear, which forces the depth mask on for a Z clear and then
        // restores this one.
        zWriteEnable = Value;
        glDepthMask(Value != FALSE ? GL_TRUE : GL_FALSE);
        return D3D_OK;
    case D3DRS_ALPHABLENDENABLE:
        if (Value != FALSE)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        return D3D_OK;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        // An unmappable factor is rejected before it is stored. The pair is then reapplied from
        // the stored values because glBlendFunc takes both at once.
        if (!BlendFactorToGL(Value, &factor))
            return D3DERR_INVALIDCALL;
        (State == D3DRS_SRCBLEND ? srcBlend : destBlend) = Value;
        {
            GLenum source = GL_ONE;
            GLenum destination = GL_ZERO;
            BlendFactorToGL(srcBlend, &source);
            BlendFactorToGL(destBlend, &destination);
            glBlendFunc(source, destination);
        }
        return D3D_OK;
    case D3DRS_BLENDOP: {
        GLenum equation = GL_FUNC_ADD;
        if (!BlendOpToGL(Value, &equation))
            return D3DERR_INVALIDCALL;
        glBlendEquation(equation);
        return D3D_OK;
    }
    case D3DRS_CULLMODE: {
        bool enable = false;
        GLenum face = GL_BACK;
        if (!CullModeToGL(Value, &enable, &face))
            return D3DERR_INVALIDCALL;
        if (enable)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        glCullFace(face);
        return D3D_OK;
    }
    // Accepted with no GL effect.
    case D3DRS_LIGHTING:
    case D3DRS_ANTIALIASEDLINEENABLE:
        return D3D_OK;
    default:
        // Any other state is an invalid call.
        return D3DERR_INVALIDCALL;
    }
}

HRESULT GLDevice9::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD)
{
    // Only whole-target clears of colour, depth or both are accepted. A depth clear needs a depth
    // buffer and Z in [0, 1]; a NaN fails the range test.
    if (Count != 0 || pRects != nullptr || Flags == 0 || (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER)) != 0 ||
        ((Flags & D3DCLEAR_ZBUFFER) != 0 && (depthBuffer == 0 || !(Z >= 0.0f && Z <= 1.0f))))
        return D3DERR_INVALIDCALL;
    if (!MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    GLbitfield mask = 0;
    if ((Flags & D3DCLEAR_TARGET) != 0) {
        // n / 255 converts back to n exactly in an 8-bit target.
        glClearColor(static_cast<float>((Color >> 16) & 0xFF) / 255.0f, static_cast<float>((Color >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(Color & 0xFF) / 255.0f, static_cast<float>(Color >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((Flags & D3DCLEAR_ZBUFFER) != 0) {
        // Direct3D clears depth whatever D3DRS_ZWRITEENABLE says; GL obeys its mask.
        glDepthMask(GL_TRUE);
        ClearDepthGL(Z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
    // Restores the mask that D3DRS_ZWRITEENABLE last set, whatever the depth clear forced.
    glDepthMask(zWriteEnable != FALSE ? GL_TRUE : GL_FALSE);
    CheckGLErrors("IDirect3DDevice9::Clear");
    return D3D_OK;
}

HRESULT GLDevice9::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                 IDirect3DSurface9** ppBackBuffer)
{
    if (iSwapChain != 0 || iBackBuffer != 0 || Type != D3DBACKBUFFER_TYPE_MONO || ppBackBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller receives a new reference and must release it.
    backBuffer->AddRef();
    *ppBackBuffer = backBuffer;
    return D3D_OK;
}

void GLDevice9::BindRenderTarget(GLSurface9* surface)
{
    // The hold goes on the surface's owner, which holds the surface; a cube face shares its cube's
    // counts. renderTarget keeps the surface itself for its size and framebuffer.
    Rebind(renderTargetHold, &surface->Owner());
    renderTarget = surface;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface->Framebuffer());
    // The guard band follows the new target's size within the viewport limit. PrepareProgram hands
    // its shrink factors to the shaders.
    guardBand.SetViewport(static_cast<GLint>(surface->Width()), static_cast<GLint>(surface->Height()),
                          maxViewportSize);
}

HRESULT GLDevice9::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget)
{
    // All checks come before the bind, so a failed call changes no state.
    if (RenderTargetIndex != 0 || pRenderTarget == nullptr || !MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    BindRenderTarget(static_cast<GLSurface9*>(pRenderTarget));
    CheckGLErrors("IDirect3DDevice9::SetRenderTarget");
    return D3D_OK;
}

HRESULT GLDevice9::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget)
{
    if (RenderTargetIndex != 0 || ppRenderTarget == nullptr)
        return D3DERR_INVALIDCALL;
    // A new reference for the caller, as with GetBackBuffer.
    renderTarget->AddRef();
    *ppRenderTarget = renderTarget;
    return D3D_OK;
}

HRESULT GLDevice9::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    // Only a managed A8R8G8B8 texture with no usage is accepted. Levels 0 asks for the full chain,
    // and more than the full chain is rejected.
    if (ppTexture == nullptr || pSharedHandle != nullptr || Usage != 0 || Format != D3DFMT_A8R8G8B8 ||
        Pool != D3DPOOL_MANAGED || Width == 0 || Height == 0 || Width > static_cast<UINT>(maxTextureSize) ||
        Height > static_cast<UINT>(maxTextureSize) || Levels > FullMipChainLength(Width, Height))
        return D3DERR_INVALIDCALL;
    if (!MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    // The levels' memory is allocated before the texture object exists, so a bad_alloc there
    // returns E_OUTOFMEMORY with nothing made.
    return OutOfMemoryOnBadAlloc([&] {
        std::vector<GLTexture9::MipLevel> levels =
            GLTexture9::ZeroLevels(Width, Height, Levels == 0 ? FullMipChainLength(Width, Height) : Levels);
        GLTexture9* texture = new (std::nothrow) GLTexture9(*this, std::move(levels));
        if (texture == nullptr)
            return E_OUTOFMEMORY;
        *ppTexture = texture;
        return D3D_OK;
    });
}

HRESULT GLDevice9::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle)
{
    // Only a single-level A8R8G8B8 render target in the default pool is accepted.
    if (ppCubeTexture == nullptr || pSharedHandle != nullptr || Levels != 1 || Usage != D3DUSAGE_RENDERTARGET ||
        Format != D3DFMT_A8R8G8B8 || Pool != D3DPOOL_DEFAULT || EdgeLength == 0 ||
        EdgeLength > static_cast<UINT>(maxCubeMapSize))
        return D3DERR_INVALIDCALL;
    if (!MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    // The depth buffer serves a face only where it covers it: GL draws into the
    // intersection of the attachments.
    const bool depthCoversFace = EdgeLength <= backBuffer->Width() && EdgeLength <= backBuffer->Height();
    GLCubeTexture9* texture = new (std::nothrow) GLCubeTexture9(*this, EdgeLength, depthCoversFace ? depthBuffer : 0);
    if (texture == nullptr)
        return E_OUTOFMEMORY;
    // A face that could not be allocated makes the cube unusable; Release frees it together with
    // the faces that were made.
    if (!texture->Complete()) {
        texture->Release();
        return E_OUTOFMEMORY;
    }
    *ppCubeTexture = texture;
    return D3D_OK;
}

HRESULT GLDevice9::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture)
{
    GLDeviceObject* object = nullptr;
    GLenum target = GL_TEXTURE_2D;
    GLuint name = 0;
    if (pTexture != nullptr) {
        // The type decides which interface to cast through, so each static_cast adjusts the
        // pointer for the right base class.
        switch (pTexture->GetType()) {
        case D3DRTYPE_TEXTURE: {
            auto* texture = static_cast<GLTexture9*>(static_cast<IDirect3DTexture9*>(pTexture));
            object = texture;
            name = texture->Name();
            break;
        }
        case D3DRTYPE_CUBETEXTURE: {
            auto* texture = static_cast<GLCubeTexture9*>(static_cast<IDirect3DCubeTexture9*>(pTexture));
            object = texture;
            target = GL_TEXTURE_CUBE_MAP;
            name = texture->Name();
            break;
        }
        default:
            return D3DERR_INVALIDCALL;
        }
    }
    // Vertex texture samplers only record the hold; nothing is bound in GL for them here.
    if (Stage >= D3DVERTEXTEXTURESAMPLER0 && Stage < D3DVERTEXTEXTURESAMPLER0 + vertexTextures.size()) {
        Rebind(vertexTextures[Stage - D3DVERTEXTEXTURESAMPLER0], object);
        return D3D_OK;
    }
    // Any other stage past the pixel samplers is an invalid call.
    if (Stage >= textures.size())
        return D3DERR_INVALIDCALL;
    // The frame unbinds every stage, most of them already unbound: each GL call
    // saved is one crossing into the browser's WebGL. The stage holds what is
    // bound, so the same pointer is the same GL name.
    if (textures[Stage] == object)
        return D3D_OK;
    if (!MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    Rebind(textures[Stage], object);
    glActiveTexture(GL_TEXTURE0 + Stage);
    // Both targets are written on the unit, so a cube map left from before is not still bound
    // beside a new 2D texture, and the reverse.
    glBindTexture(GL_TEXTURE_2D, target == GL_TEXTURE_2D ? name : 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, target == GL_TEXTURE_CUBE_MAP ? name : 0);
    CheckGLErrors("IDirect3DDevice9::SetTexture");
    return D3D_OK;
}

HRESULT GLDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                           IDirect3DVertexDeclaration9** ppDecl)
{
    // A bad_alloc while Parse fills the attributes is returned as E_OUTOFMEMORY.
    return OutOfMemoryOnBadAlloc([&] {
        std::vector<GLVertexAttribute> attributes;
        if (ppDecl == nullptr || !GLVertexDeclaration9::Parse(pVertexElements, &attributes))
            return D3DERR_INVALIDCALL;
        GLVertexDeclaration9* declaration = new (std::nothrow) GLVertexDeclaration9(*this, std::move(attributes));
        if (declaration == nullptr)
            return E_OUTOFMEMORY;
        *ppDecl = declaration;
        return D3D_OK;
    });
}

HRESULT GLDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl)
{
    // The bound declaration is held, so the same pointer keeps its attributes
    // pointed; another may sit where a released one was, so it points them again.
    if (pDecl == declaration)
        return D3D_OK;
    // No GL call is made here, so the context need not be current. A null declaration is accepted,
    // and draws then fail until a declaration is set.
    declaration = static_cast<GLVertexDeclaration9*>(pDecl);
    Rebind(declarationHold, declaration);
    // Forces StreamVertices to point every attribute again on the next draw.
    attributesDeclaration = nullptr;
    return D3D_OK;
}

template <class Shader, class Interface>
HRESULT GLDevice9::CreateShader(GLenum stage, const DWORD* function, Interface** shader)
{
    if (function == nullptr || shader == nullptr || !MakeContextCurrent())
        return D3DERR_INVALIDCALL;
    return OutOfMemoryOnBadAlloc([&] {
        // The function pointer is read as a text body for CompileShaderBody, and the compile log
        // goes to lastShaderLog.
        const GLuint name = CompileShaderBody(stage, reinterpret_cast<const char*>(function), &lastShaderLog);
        if (name == 0)
            return D3DERR_INVALIDCALL;
        Shader* created = new (std::nothrow) Shader(*this, name);
        if (created == nullptr) {
            // The GL shader is deleted when its wrapper cannot be allocated, so nothing is left
            // behind.
            glDeleteShader(name);
            return E_OUTOFMEMORY;
        }
        *shader = created;
        return D3D_OK;
    });
}

HRESULT GLDevice9::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader)
{
    return CreateShader<GLVertexShader9>(GL_VERTEX_SHADER, pFunction, ppShader);
}

HRESULT GLDevice9::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader)
{
    return CreateShader<GLPixelShader9>(GL_FRAGMENT_SHADER, pFunction, ppShader);
}

HRESULT GLDevice9::SetVertexShader(IDirect3DVertexShader9* pShader)
{
    auto* shader = static_cast<GLVertexShader9*>(pShader);
    Rebind(vertexShaderHold, shader);
    vertexShader = shader != nullptr ? shader->Name() : 0;
    // No GL call here: clearing the program makes the next PrepareProgram look up the new pair.
    currentProgram = nullptr;
    return D3D_OK;
}

HRESULT GLDevice9::SetPixelShader(IDirect3DPixelShader9* pShader)
{
    auto* shader = static_cast<GLPixelShader9*>(pShader);
    Rebind(pixelShaderHold, shader);
    pixelShader = shader != nullptr ? shader->Name() : 0;
    currentProgram = nullptr;
    return D3D_OK;
}

HRESULT GLDevice9::SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    // The constants are only stored here; PrepareProgram sends them to the program that draws.
    return vertexConstants.Set(StartRegister, pConstantData, Vector4fCount) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GLDevice9::SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount)
{
    return pixelConstants.Set(StartRegister, pConstantData, Vector4fCount) ? D3D_OK : D3DERR_INVALIDCALL;
}

bool GLDevice9::PrepareProgram()
{
    // Both stages are required: there is no fixed-function path.
    if (vertexShader == 0 || pixelShader == 0)
        return false;
    if (currentProgram == nullptr) {
        // The first use of a pair links and caches its program; a null result fails the draw.
        currentProgram = programs.Find(vertexShader, pixelShader);
        if (currentProgram == nullptr)
            return false;
        glUseProgram(currentProgram->name);
    }
    // Each program has its own marks because GL uniforms belong to a program, so switching
    // programs means bringing the new one up to date.
    vertexConstants.Upload(currentProgram->vertexConstantLocations, &currentProgram->vertexConstantsUploadedAt);
    pixelConstants.Upload(currentProgram->pixelConstantLocations, &currentProgram->pixelConstantsUploadedAt);
    // For example, an 800 × 600 target gives 1/800 and 1/600. The uniform is sent only when these
    // bits differ from the program's last copy.
    const float adjust[4] = {1.0f / static_cast<float>(renderTarget->Width()),
                             1.0f / static_cast<float>(renderTarget->Height()),
                             guardBand.ShrinkX(), guardBand.ShrinkY()};
    if (std::memcmp(adjust, currentProgram->viewportAdjust, sizeof adjust) != 0) {
        glUniform4fv(currentProgram->viewportAdjustLocation, 1, adjust);
        std::memcpy(currentProgram->viewportAdjust, adjust, sizeof adjust);
    }
    return true;
}

bool GLDevice9::StreamVertices(const void* vertices, std::uint64_t vertexCount, UINT stride, GLint* firstVertex)
{
    std::size_t offset = 0;
    // The stride is passed as the alignment so that the offset divides evenly below: offset 4000
    // with stride 40 is first vertex 100.
    if (!vertexStream->Upload(vertices, vertexCount * stride, stride, &offset))
        return false;
    // Only the elements the program reads are fetched: the rest stay disabled.
    // Each array is enabled, disabled or pointed again only when that changes.
    const unsigned inputs = currentProgram->activeInputs;
    // The offsets and stride are fixed into glVertexAttribPointer, so a new declaration or stride
    // means every attribute must be pointed again.
    if (attributesDeclaration != declaration || attributesStride != stride) {
        attributesDeclaration = declaration;
        attributesStride = stride;
        attributesPointed = 0;
    }
    unsigned wanted = 0;
    for (const GLVertexAttribute& attribute : declaration->Attributes()) {
        // activeInputs and the masks hold one bit per attribute location.
        const unsigned bit = 1u << attribute.location;
        if ((inputs & bit) == 0)
            continue;
        wanted |= bit;
        if ((attributesPointed & bit) == 0) {
            glVertexAttribPointer(attribute.location, attribute.format.size, attribute.format.type,
                                  attribute.format.normalized, static_cast<GLsizei>(stride),
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>(attribute.offset)));
            attributesPointed |= bit;
        }
    }
    // The loop covers every input location, so an array enabled for an earlier declaration or
    // program is disabled when the new one does not read it.
    for (GLuint location = 0; location < std::size(VertexInputs); ++location) {
        const unsigned bit = 1u << location;
        if ((wanted & bit) != (attributesEnabled & bit)) {
            if ((wanted & bit) != 0)
                glEnableVertexAttribArray(location);
            else
                glDisableVertexAttribArray(location);
        }
    }
    attributesEnabled = wanted;
    *firstVertex = static_cast<GLint>(offset / stride);
    return true;
}

HRESULT GLDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    // The first draw of a shader pair links its program (and caches it).
    return OutOfMemoryOnBadAlloc([&] {
        return DrawPrimitives(PrimitiveType, PrimitiveCount, pVertexStreamZeroData, VertexStreamZeroStride);
    });
}

HRESULT GLDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                          UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                          const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    return OutOfMemoryOnBadAlloc([&] {
        return DrawIndexedPrimitives(PrimitiveType, MinVertexIndex, NumVertices, PrimitiveCount, pIndexData,
                                     IndexDataFormat, pVertexStreamZeroData, VertexStreamZeroStride);
    });
}

HRESULT GLDevice9::DrawPrimitives(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                  const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    GLenum mode = GL_POINTS;
    std::uint64_t vertexCount = 0;
    if (!PrimitiveToGL(PrimitiveType, PrimitiveCount, &mode, &vertexCount) || pVertexStreamZeroData == nullptr ||
        declaration == nullptr || VertexStreamZeroStride == 0 || VertexStreamZeroStride < declaration->MinimumStride() ||
        PrimitiveCount > MaxPrimitiveCount)
        return D3DERR_INVALIDCALL;
    // Zero primitives is valid and draws nothing, after the checks above.
    if (PrimitiveCount == 0)
        return D3D_OK;
    GLint first = 0;
    if (!MakeContextCurrent() || !PrepareProgram() ||
        !StreamVertices(pVertexStreamZeroData, vertexCount, VertexStreamZeroStride, &first))
        return D3DERR_INVALIDCALL;
    // A large list is drawn in pieces with a flush after each but the last: a
    // software rasteriser starts on a piece while the next is being set up,
    // rather than once the whole frame is. Lists only, so that no primitive is
    // split and the pieces draw what the whole would, in the same order.
    const GLsizei listVertices = static_cast<GLsizei>(vertexCount);
    // For example, 65 536 lines are 131 072 vertices, drawn as four pieces of 32 768 with three
    // flushes; an even piece never splits a line. Strips are drawn in one call.
    const GLsizei piece = mode == GL_LINES ? FlushedPieceVertices : listVertices;
    for (GLsizei start = 0; start < listVertices; start += piece) {
        glDrawArrays(mode, first + start, std::min(piece, listVertices - start));
        if (start + piece < listVertices)
            glFlush();
    }
    CheckGLErrors("IDirect3DDevice9::DrawPrimitiveUP");
    return D3D_OK;
}

HRESULT GLDevice9::DrawIndexedPrimitives(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                         UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                         const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    GLenum mode = GL_POINTS;
    std::uint64_t indexCount = 0;
    // The sum is taken in 64 bits so that it cannot wrap before the limit check.
    const std::uint64_t vertexEnd = std::uint64_t{MinVertexIndex} + NumVertices;
    if (!PrimitiveToGL(PrimitiveType, PrimitiveCount, &mode, &indexCount) || pIndexData == nullptr ||
        IndexDataFormat != D3DFMT_INDEX16 || pVertexStreamZeroData == nullptr || declaration == nullptr ||
        VertexStreamZeroStride == 0 || VertexStreamZeroStride < declaration->MinimumStride() ||
        PrimitiveCount > MaxPrimitiveCount || NumVertices == 0 || vertexEnd > MaxVertexIndex + 1ull)
        return D3DERR_INVALIDCALL;
    if (PrimitiveCount == 0)
        return D3D_OK;
    // Every index must name one of the vertices handed over: GL would read past them.
    const auto* indexBytes = static_cast<const unsigned char*>(pIndexData);
    for (std::uint64_t i = 0; i < indexCount; ++i) {
        WORD index = 0;
        // Read with memcpy because the caller's index data need not be 2-byte aligned.
        std::memcpy(&index, indexBytes + 2 * i, sizeof index);
        if (index < MinVertexIndex || index >= vertexEnd)
            return D3DERR_INVALIDCALL;
    }
    // Only the vertices the caller promised are read: those below MinVertexIndex
    // may be anything, or not there at all. The base vertex shifts the indices
    // back onto the uploaded range.
    const auto* usedVertices =
        static_cast<const unsigned char*>(pVertexStreamZeroData) + std::size_t{MinVertexIndex} * VertexStreamZeroStride;
    GLint first = 0;
    if (!MakeContextCurrent() || !PrepareProgram() ||
        !StreamVertices(usedVertices, NumVertices, VertexStreamZeroStride, &first) ||
        !DrawStreamedIndices(mode, indexBytes, indexCount, first - static_cast<GLint>(MinVertexIndex)))
        return D3DERR_INVALIDCALL;
    CheckGLErrors("IDirect3DDevice9::DrawIndexedPrimitiveUP");
    return D3D_OK;
}

bool GLDevice9::DrawStreamedIndices(GLenum mode, const unsigned char* indices, std::uint64_t indexCount,
                                    GLint baseVertex)
{
    // The indices go through the index ring; DrawIndicesFromBaseGL decides whether they are
    // rebased and widened on the CPU first.
    return DrawIndicesFromBaseGL(mode, indices, indexCount, baseVertex,
                                 [this](const void* data, std::size_t size, std::size_t alignment, std::size_t* offset) {
                                     return indexStream->Upload(data, size, alignment, offset);
                                 });
}
