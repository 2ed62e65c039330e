// A stand-in for the d3d9 module, for the program's failure paths: its adapter
// reports the vertex shader version TANKFLOW_FAKE_VERTEX_SHADER_VERSION (set by
// the build) and every device creation fails, after writing a back-buffer count
// of 1 into the present parameters as a runtime may. Each call is logged, one
// line each, to the file named by TANKFLOW_FAKE_D3D9_LOG, and so is the
// module's unloading.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d3d9.h"

namespace {

constexpr DWORD VertexShaderVersion = TANKFLOW_FAKE_VERTEX_SHADER_VERSION;
constexpr char AdapterDescription[] = "Fake Adapter 9000";

void Log(const char* format, ...)
{
    const char* path = std::getenv("TANKFLOW_FAKE_D3D9_LOG");
    if (path == nullptr)
        return;
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputc('\n', file);
    std::fclose(file);
}

class FakeDirect3D final : public IDirect3D9 {
public:
    ULONG AddRef() override
    {
        Log("AddRef %u", references + 1);
        return ++references;
    }

    ULONG Release() override
    {
        Log("Release %u", references - 1);
        if (--references == 0) {
            delete this;
            return 0;
        }
        return references;
    }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        Log("GetAdapterIdentifier %u %u", adapter, flags);
        std::memset(identifier, 0, sizeof *identifier);
        std::strcpy(identifier->Description, AdapterDescription);
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        Log("GetDeviceCaps %u %u", adapter, type);
        std::memset(caps, 0, sizeof *caps);
        caps->DeviceType = type;
        caps->VertexShaderVersion = VertexShaderVersion;
        caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags, D3DPRESENT_PARAMETERS* p,
                         IDirect3DDevice9** device) override
    {
        Log("CreateDevice %u %u %s %#x %ux%u format %u count %u multisample %u/%u swap %u window %s windowed %d "
            "depth %d/%u flags %u refresh %u interval %u",
            adapter, type, window != nullptr ? "focus" : "null", flags, p->BackBufferWidth, p->BackBufferHeight,
            p->BackBufferFormat, p->BackBufferCount, p->MultiSampleType, p->MultiSampleQuality, p->SwapEffect,
            p->hDeviceWindow != nullptr ? "set" : "null", p->Windowed, p->EnableAutoDepthStencil,
            p->AutoDepthStencilFormat, p->Flags, p->FullScreen_RefreshRateInHz, p->PresentationInterval);
        p->BackBufferCount = 1;
        *device = nullptr;
        return D3DERR_NOTAVAILABLE;
    }

private:
    ~FakeDirect3D() = default;
    ULONG references = 1;
};

__attribute__((destructor)) void Unloaded()
{
    Log("unloaded");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    Log("Direct3DCreate9 %u", SDKVersion);
    return new FakeDirect3D;
}
