// The recording device and effect of the scene's unit tests.
#include "RecordingScene.h"

#include "OrbitCamera.h"
#include "Simulation.h"

#include <algorithm>
#include <cstring>

namespace {

// Every description has the A8R8G8B8 format; only the type, width and height are set and every
// other field is zero.
D3DSURFACE_DESC Describe(UINT width, UINT height, D3DRESOURCETYPE type)
{
    D3DSURFACE_DESC desc{};
    desc.Format = D3DFMT_A8R8G8B8;
    desc.Type = type;
    desc.Width = width;
    desc.Height = height;
    return desc;
}

// A reference is added before the pointer is handed out, so each caller's Release balances it and
// the tests can read the counts.
template <class Interface>
void HandOut(Referenced<Interface>& object, Interface** out)
{
    object.AddRef();
    *out = &object;
}

}  // namespace

HRESULT RecordingSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    *desc = Describe(width, height, D3DRTYPE_SURFACE);
    return D3D_OK;
}

HRESULT RecordingTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    // Only level 0 exists.
    if (level != 0)
        return D3DERR_INVALIDCALL;
    *desc = Describe(width, height, D3DRTYPE_TEXTURE);
    return D3D_OK;
}

HRESULT RecordingTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    // Only the whole of level 0 can be locked. The pitch is 4 bytes per texel, so a 448-wide
    // texture gives 1792, and the bits point into texels; the flags are ignored.
    if (level != 0 || rect != nullptr)
        return D3DERR_INVALIDCALL;
    locked->Pitch = static_cast<INT>(width * sizeof(DWORD));
    locked->pBits = texels.data();
    return D3D_OK;
}

HRESULT RecordingCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    *desc = Describe(512, 512, D3DRTYPE_CUBETEXTURE);
    return D3D_OK;
}

HRESULT RecordingCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface)
{
    // The face is recorded before the checks, so rejected requests also show in facesAsked.
    facesAsked.push_back(face);
    if (level != 0 || face > D3DCUBEMAP_FACE_NEGATIVE_Z)
        return D3DERR_INVALIDCALL;
    // Faces are indexed by their enumeration value, 0 to 5.
    HandOut(faces[face], surface);
    return D3D_OK;
}

RecordingDevice::RecordingDevice()
{
    // The render target starts as the back buffer, so GetRenderTarget works before any
    // SetRenderTarget.
    renderTarget = &backBuffer;
}

RecordingDevice::Snapshot RecordingDevice::Look()
{
    // The pointer to the current cells changes when the grid steps, and the first tracer's
    // previous x when the tracers advance; with no tracers it reads 0.
    return {orbitCamera.cameraYaw, orbitCamera.cameraPitch, fluidFlow.currentCells,
            particleAdvection.previousPositions != nullptr ? particleAdvection.previousPositions[0].x : 0.0f};
}

void RecordingDevice::StartRecording()
{
    calls.clear();
    draws.clear();
    // Takes the baseline, so the first Note reports only changes made after recording started.
    seen = Look();
}

void RecordingDevice::Note(std::string call)
{
    // Markers go in before the call, always in the order camera, grid, tracers, so a test can see
    // which updates ran between two device calls.
    const Snapshot now = Look();
    if (now.cameraYaw != seen.cameraYaw || now.cameraPitch != seen.cameraPitch)
        calls.push_back("(camera moved)");
    if (now.currentCells != seen.currentCells)
        calls.push_back("(grid stepped)");
    if (now.firstPreviousX != seen.firstPreviousX)
        calls.push_back("(tracers advanced)");
    seen = now;
    calls.push_back(std::move(call));
}

RecordingDevice::~RecordingDevice()
{
    // The device owns every texture it created and deletes it here, whatever its reference count.
    for (RecordingTexture* texture : textures)
        delete texture;
}

HRESULT RecordingDevice::BeginScene()
{
    Note("BeginScene");
    return D3D_OK;
}

HRESULT RecordingDevice::EndScene()
{
    Note("EndScene");
    return D3D_OK;
}

HRESULT RecordingDevice::Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* region)
{
    const bool allNull = source == nullptr && destination == nullptr && window == nullptr && region == nullptr;
    Note(allNull ? "Present" : "Present with arguments");
    return D3D_OK;
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // An out-of-range state is rejected without being stored or noted.
    if (state >= renderStates.size())
        return D3DERR_INVALIDCALL;
    renderStates[state] = value;
    Note("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
    return D3D_OK;
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    char text[96];
    // The line is built in 96 characters, with the colour as 8 hex digits and the depth through
    // %g, so 1.0 prints as 1.
    std::snprintf(text, sizeof text, "Clear %u %s %u %08x %g %u", count, rects != nullptr ? "rects" : "null", flags,
                  color, static_cast<double>(z), stencil);
    Note(text);
    return D3D_OK;
}

HRESULT RecordingDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    Note("GetBackBuffer " + std::to_string(swapChain) + " " + std::to_string(index) + " " +
                    std::to_string(type));
    // The back buffer is always handed out, whatever swap chain and index are asked for.
    HandOut(backBuffer, surface);
    return D3D_OK;
}

HRESULT RecordingDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    Note(std::string("SetRenderTarget ") + std::to_string(index) +
                    (surface == &backBuffer ? " backbuffer" : " other"));
    // No reference is taken on the stored target.
    renderTarget = static_cast<RecordingSurface*>(surface);
    return D3D_OK;
}

HRESULT RecordingDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    // Fails for any index but 0, or after the target was set to null.
    if (index != 0 || renderTarget == nullptr)
        return D3DERR_INVALIDCALL;
    HandOut(*renderTarget, surface);
    return D3D_OK;
}

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT, DWORD, D3DFORMAT format, D3DPOOL,
                                       IDirect3DTexture9** texture, HANDLE*)
{
    // Other formats fail before any texture is made, and no call is noted.
    if (format != D3DFMT_A8R8G8B8)
        return D3DERR_INVALIDCALL;
    // Textures stay in creation order for the device's whole lifetime.
    textures.push_back(new RecordingTexture(width, height));
    HandOut(*textures.back(), texture);
    return D3D_OK;
}

HRESULT RecordingDevice::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           IDirect3DCubeTexture9** cube, HANDLE* shared)
{
    // Noted before the failure check, so a failed creation still appears in calls.
    Note("CreateCubeTexture " + std::to_string(edge) + " " + std::to_string(levels) + " " +
                    std::to_string(usage) + " " + std::to_string(format) + " " + std::to_string(pool) +
                    (shared != nullptr ? " shared" : ""));
    if (failCubeTexture)
        return D3DERR_OUTOFVIDEOMEMORY;
    HandOut(cubeTexture, cube);
    return D3D_OK;
}

HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    Note("SetTexture " + std::to_string(stage) + (texture != nullptr ? " texture" : " null"));
    return D3D_OK;
}

HRESULT RecordingDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl)
{
    // Fails before anything is copied, leaving any earlier elements as they were.
    if (failDeclaration)
        return E_OUTOFMEMORY;
    // Kept up to and with the end marker.
    declaration.elements.clear();
    // Copies until the element just copied has stream 0xFF, so the end marker is kept; the empty
    // check makes the first pass run.
    for (const D3DVERTEXELEMENT9* e = elements; declaration.elements.empty() ||
                                                declaration.elements.back().Stream != 0xFF; ++e)
        declaration.elements.push_back(*e);
    HandOut(declaration, decl);
    return D3D_OK;
}

HRESULT RecordingDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl)
{
    Note(decl == &declaration ? "SetVertexDeclaration scene" : "SetVertexDeclaration other");
    return D3D_OK;
}

RecordedDraw RecordingDevice::DrawInForce(D3DPRIMITIVETYPE type, UINT count, bool indexed) const
{
    // The pass open in the effect (-1 with no effect), the depth, blend and antialiasing states in
    // force, and an empty vertex list for the caller to fill.
    return {effect != nullptr ? effect->pass : -1, type, count, indexed,
            renderStates[D3DRS_ZENABLE], renderStates[D3DRS_ZWRITEENABLE],
            renderStates[D3DRS_ALPHABLENDENABLE], renderStates[D3DRS_BLENDOP],
            renderStates[D3DRS_SRCBLEND], renderStates[D3DRS_DESTBLEND],
            renderStates[D3DRS_ANTIALIASEDLINEENABLE], {}};
}

HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride)
{
    // A line list takes 2 vertices per line; any other type is counted as a strip, count + 2, so 3
    // triangles take 5 vertices. At most the first 4 are kept, and only when the stride matches
    // SceneVertex.
    const UINT vertexCount = type == D3DPT_LINELIST ? 2 * count : count + 2;
    RecordedDraw draw = DrawInForce(type, count, false);
    const auto* first = static_cast<const SceneVertex*>(vertices);
    if (stride == sizeof(SceneVertex))
        draw.firstVertices.assign(first, first + std::min<UINT>(vertexCount, 4));
    draws.push_back(std::move(draw));
    Note("Draw");
    return D3D_OK;
}

HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT count,
                                                const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                                UINT stride)
{
    // Only a zero minimum index, 16-bit indices and the SceneVertex stride are accepted.
    if (minIndex != 0 || indexFormat != D3DFMT_INDEX16 || stride != sizeof(SceneVertex))
        return D3DERR_INVALIDCALL;
    RecordedDraw draw = DrawInForce(type, count, true);
    // The vertices the first line's indices name, each checked to lie in range.
    const auto* index = static_cast<const WORD*>(indices);
    const auto* vertex = static_cast<const SceneVertex*>(vertices);
    // Reads up to the first 4 indices, 2 per primitive, so one line gives 2; an index at or past
    // vertexCount fails the call before anything is recorded.
    for (UINT i = 0; i < std::min<UINT>(2 * count, 4); ++i) {
        if (index[i] >= vertexCount)
            return D3DERR_INVALIDCALL;
        draw.firstVertices.push_back(vertex[index[i]]);
    }
    draws.push_back(std::move(draw));
    Note("DrawIndexed");
    return D3D_OK;
}

HRESULT RecordingEffect::SetTechnique(D3DXHANDLE technique)
{
    // Handles are printed as strings, since GetParameterByName hands out names as handles.
    device.Note(std::string("SetTechnique ") + technique);
    return D3D_OK;
}

HRESULT RecordingEffect::Begin(UINT* passes, DWORD flags)
{
    device.Note("Begin " + std::to_string(flags));
    begun = true;
    if (passes != nullptr)
        *passes = 9;
    return D3D_OK;
}

HRESULT RecordingEffect::BeginPass(UINT index)
{
    // Noted even when it then fails, which it does outside Begin or while a pass is open.
    device.Note("BeginPass " + std::to_string(index));
    if (!begun || pass != -1)
        return D3DERR_INVALIDCALL;
    pass = static_cast<int>(index);
    return D3D_OK;
}

HRESULT RecordingEffect::EndPass()
{
    device.Note("EndPass");
    // Closes the pass whether or not one was open.
    pass = -1;
    return D3D_OK;
}

HRESULT RecordingEffect::End()
{
    device.Note("End");
    begun = false;
    return D3D_OK;
}

D3DXHANDLE RecordingEffect::GetParameterByName(D3DXHANDLE parent, LPCSTR name)
{
    // A top-level parameter's handle is its own name, which SetMatrix, SetVector and SetTexture
    // print; any nested lookup gives null.
    return parent == nullptr ? name : nullptr;
}

HRESULT RecordingEffect::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX*)
{
    device.Note(std::string("SetMatrix ") + parameter);
    return D3D_OK;
}

HRESULT RecordingEffect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector)
{
    device.Note(std::string("SetVector ") + parameter);
    // Of all the vectors, only the eye position is kept for the tests to read.
    if (std::strcmp(parameter, "eyePosition") == 0)
        eyePosition = *vector;
    return D3D_OK;
}

HRESULT RecordingEffect::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture)
{
    // Records whether the texture was set inside a pass; only the last texture set is kept.
    device.Note(std::string("SetTexture ") + parameter + (pass == -1 ? " outside pass" : " inside pass"));
    baseTexture = texture;
    return D3D_OK;
}
