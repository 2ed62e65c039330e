// The Direct3D interface: reports the one adapter, the GL implementation the
// host offers (GLHost.h), and creates devices on windows. It keeps the host's
// graphics started while it lives.
#pragma once

#include "ReferenceCounted.h"
#include "d3d9.h"

#include <string>

class GLDirect3D9 final : public ReferenceCounted<IDirect3D9> {
public:
    GLDirect3D9() = default;
    GLDirect3D9(const GLDirect3D9&) = delete;
    GLDirect3D9& operator=(const GLDirect3D9&) = delete;


    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

private:
    ~GLDirect3D9();

    // What a context of the device's GL reports; probed once. False when no such
    // context can be made.
    bool Probe();

    bool probed = false;
    bool available = false;
    D3DADAPTER_IDENTIFIER9 identity{};  // what GetAdapterIdentifier gives, kept without allocating
    int maxTextureSize = 0;
};
