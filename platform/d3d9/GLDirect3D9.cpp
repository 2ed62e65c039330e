// The Direct3D interface, and the module's entry point.
#include "GLDirect3D9.h"

#include "AllocationPolicy.h"
#include "GLDevice9.h"
#include "GLHost.h"
#include "GLSLCompiler.h"
#include "ModuleExport.h"

#include <algorithm>
#include <new>

namespace {

// Direct3D 9 fails a device whose present parameters ask for more back buffers,
// writing this number into them.
constexpr UINT MaxBackBufferCount = 3;

}  // namespace

D3D9_MODULE_EXPORT IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    // A mismatched SDK version or a host that cannot start yields null before anything is
    // allocated; the nothrow new turns an allocation failure into null as well.
    if (SDKVersion != D3D_SDK_VERSION || !StartGLHost())
        return nullptr;
    return new (std::nothrow) GLDirect3D9;
}

D3D9_MODULE_EXPORT void Direct3DPresentUnpaced9(BOOL unpaced)
{
    // Any nonzero BOOL counts as unpaced, and the setting is process-wide, so it reaches every
    // device, including ones already created.
    GLDevice9::PresentUnpaced(unpaced != FALSE);
}

GLDirect3D9::~GLDirect3D9()
{
    StopGLHost();
}

bool GLDirect3D9::Probe()
{
    // Only the first call probes; later calls return the stored answer, so a failed probe is never
    // retried.
    if (probed)
        return available;
    probed = true;
    available = ProbeGLHost(&identity, &maxTextureSize);
    return available;
}

HRESULT GLDirect3D9::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* pIdentifier)
{
    // The flags argument is ignored. The identifier is zeroed before probing, so a caller still
    // gets zeros when the probe fails.
    if (Adapter != D3DADAPTER_DEFAULT || pIdentifier == nullptr)
        return D3DERR_INVALIDCALL;
    *pIdentifier = {};
    if (!Probe())
        return D3DERR_NOTAVAILABLE;
    *pIdentifier = identity;
    return D3D_OK;
}

HRESULT GLDirect3D9::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (Adapter != D3DADAPTER_DEFAULT || pCaps == nullptr)
        return D3DERR_INVALIDCALL;
    *pCaps = {};
    // Only the HAL type is described. Fields not set below keep the zero written above.
    if (DeviceType != D3DDEVTYPE_HAL || !Probe())
        return D3DERR_NOTAVAILABLE;
    pCaps->DeviceType = D3DDEVTYPE_HAL;
    pCaps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    pCaps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    pCaps->LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND;  // no D3DLINECAPS_ANTIALIAS
    // The limit comes from the probe just made and is cast from GLint.
    pCaps->MaxTextureWidth = static_cast<DWORD>(maxTextureSize);
    pCaps->MaxTextureHeight = static_cast<DWORD>(maxTextureSize);
    pCaps->MaxPrimitiveCount = GLDevice9::MaxPrimitiveCount;
    pCaps->MaxVertexIndex = GLDevice9::MaxVertexIndex;
    // A single stream, with strides up to 255 bytes.
    pCaps->MaxStreams = 1;
    pCaps->MaxStreamStride = 255;
    // GLSL 330 covers what shader model 3.0 offers; the register counts are the
    // device's uniform arrays.
    pCaps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    pCaps->MaxVertexShaderConst = VertexShaderConstants;
    pCaps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    return D3D_OK;
}

HRESULT GLDirect3D9::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                                  D3DPRESENT_PARAMETERS* pPresentationParameters,
                                  IDirect3DDevice9** ppReturnedDeviceInterface)
{
    // The output pointer is cleared before any other check, so every later failure leaves it null.
    if (Adapter != D3DADAPTER_DEFAULT || pPresentationParameters == nullptr || ppReturnedDeviceInterface == nullptr)
        return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (DeviceType != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    D3DPRESENT_PARAMETERS& parameters = *pPresentationParameters;
    // For example, asking for 5 back buffers writes 3 back into the caller's parameters and fails
    // the call.
    if (parameters.BackBufferCount > MaxBackBufferCount) {
        parameters.BackBufferCount = MaxBackBufferCount;
        return D3DERR_INVALIDCALL;
    }
    // The device window is preferred; the focus window is used only when hDeviceWindow is null.
    const HWND window = parameters.hDeviceWindow != nullptr ? parameters.hDeviceWindow : hFocusWindow;
    int windowWidth = 0;
    int windowHeight = 0;
    const bool windowLive = GLWindowSize(window, &windowWidth, &windowHeight);
    const UINT interval = parameters.PresentationInterval;
    // Only windowed mode on a live window is accepted, with no refresh rate, no multisampling, the
    // discard swap effect, an A8R8G8B8 or unknown format, D16 for an automatic depth buffer, and
    // the default, one or immediate interval.
    if (!windowLive || !parameters.Windowed || parameters.FullScreen_RefreshRateInHz != 0 ||
        parameters.MultiSampleType != D3DMULTISAMPLE_NONE || parameters.SwapEffect != D3DSWAPEFFECT_DISCARD ||
        (parameters.BackBufferFormat != D3DFMT_A8R8G8B8 && parameters.BackBufferFormat != D3DFMT_UNKNOWN) ||
        (parameters.EnableAutoDepthStencil && parameters.AutoDepthStencilFormat != D3DFMT_D16) ||
        (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
         interval != D3DPRESENT_INTERVAL_IMMEDIATE))
        return D3DERR_INVALIDCALL;
    // As in Direct3D 9's windowed mode: zero sizes take the window's, an unknown
    // format the display's, no count one buffer; the record tells the caller.
    if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0) {
        // For example, a 0 by 480 request on an 800 by 600 window becomes 800 by 480. A window
        // reporting 0 gives 1 through std::max.
        if (parameters.BackBufferWidth == 0)
            parameters.BackBufferWidth = static_cast<UINT>(std::max(windowWidth, 1));
        if (parameters.BackBufferHeight == 0)
            parameters.BackBufferHeight = static_cast<UINT>(std::max(windowHeight, 1));
    }
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    // A count of 0 becomes 1, while 1 to 3 stay as given.
    parameters.BackBufferCount = std::max(parameters.BackBufferCount, 1u);
    HRESULT result = D3D_OK;
    *ppReturnedDeviceInterface = GLDevice9::Create(this, window, parameters, &result);
    return result;
}
