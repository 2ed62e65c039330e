// A stand-in for the d3d9 module, for the program's start-up paths. The build
// chooses its behaviour per case:
// - TANKFLOW_FAKE_DIRECT3D: 0 when Direct3DCreate9 returns null;
// - TANKFLOW_FAKE_VERTEX_SHADER_VERSION: what the adapter reports;
// - TANKFLOW_FAKE_DEVICE: 0 when every device creation fails, after writing a
//   back-buffer count of 1 into the present parameters as a runtime may; 1 when
//   it succeeds with a device that accepts any shader, fails to create a vertex
//   declaration (so that the scene's start-up ends there) and logs its render
//   states and the references it gives and takes back.
// Each call is logged, one line each, to the file named by
// TANKFLOW_FAKE_D3D9_LOG, and so is the module's unloading.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d3d9.h"

namespace {

constexpr bool CreatesDirect3D = TANKFLOW_FAKE_DIRECT3D != 0;
constexpr DWORD VertexShaderVersion = TANKFLOW_FAKE_VERTEX_SHADER_VERSION;
constexpr bool CreatesDevice = TANKFLOW_FAKE_DEVICE != 0;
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

// A shader that logs its release; the effect holds one per pass and stage.
template <class Interface>
class FakeShader final : public Interface {
public:
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        if (--references == 0) {
            Log("shader released");
            delete this;
            return 0;
        }
        return references;
    }

private:
    ~FakeShader() = default;
    ULONG references = 1;
};

// Reference counting that logs each AddRef and Release with the count it leaves,
// each line starting with the object's Derived::LogPrefix.
template <class Derived, class Interface>
class LoggedReferences : public Interface {
public:
    ULONG AddRef() override
    {
        Log("%sAddRef %u", Derived::LogPrefix, references + 1);
        return ++references;
    }
    ULONG Release() override
    {
        Log("%sRelease %u", Derived::LogPrefix, references - 1);
        if (--references == 0) {
            delete static_cast<Derived*>(this);
            return 0;
        }
        return references;
    }

protected:
    ~LoggedReferences() = default;

private:
    ULONG references = 1;
};

class FakeDevice final : public LoggedReferences<FakeDevice, IDirect3DDevice9> {
public:
    static constexpr const char* LogPrefix = "device ";

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        Log("SetRenderState %u %u", state, value);
        return D3D_OK;
    }
    HRESULT CreateVertexShader(const DWORD*, IDirect3DVertexShader9** shader) override
    {
        *shader = new FakeShader<IDirect3DVertexShader9>;
        return D3D_OK;
    }
    HRESULT CreatePixelShader(const DWORD*, IDirect3DPixelShader9** shader) override
    {
        *shader = new FakeShader<IDirect3DPixelShader9>;
        return D3D_OK;
    }
    const char* GetLastShaderLog() override { return ""; }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9** declaration) override
    {
        Log("CreateVertexDeclaration");
        *declaration = nullptr;
        return E_OUTOFMEMORY;
    }

    // Nothing else is reached before the scene's start-up fails.
    HRESULT BeginScene() override { return Unexpected("BeginScene"); }
    HRESULT EndScene() override { return Unexpected("EndScene"); }
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return Unexpected("Present"); }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return Unexpected("Clear"); }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override
    {
        return Unexpected("GetBackBuffer");
    }
    HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return Unexpected("SetRenderTarget"); }
    HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return Unexpected("GetRenderTarget"); }
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override
    {
        return Unexpected("CreateTexture");
    }
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override
    {
        return Unexpected("CreateCubeTexture");
    }
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture9*) override { return Unexpected("SetTexture"); }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return Unexpected("SetVertexDeclaration"); }
    HRESULT SetVertexShader(IDirect3DVertexShader9*) override { return Unexpected("SetVertexShader"); }
    HRESULT SetPixelShader(IDirect3DPixelShader9*) override { return Unexpected("SetPixelShader"); }
    HRESULT SetVertexShaderConstantF(UINT, const float*, UINT) override
    {
        return Unexpected("SetVertexShaderConstantF");
    }
    HRESULT SetPixelShaderConstantF(UINT, const float*, UINT) override
    {
        return Unexpected("SetPixelShaderConstantF");
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override
    {
        return Unexpected("DrawPrimitiveUP");
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                   UINT) override
    {
        return Unexpected("DrawIndexedPrimitiveUP");
    }

private:
    friend LoggedReferences;
    ~FakeDevice() = default;
    static HRESULT Unexpected(const char* call)
    {
        Log("unexpected %s", call);
        return D3DERR_INVALIDCALL;
    }
};

class FakeDirect3D final : public LoggedReferences<FakeDirect3D, IDirect3D9> {
public:
    static constexpr const char* LogPrefix = "";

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
        if (CreatesDevice) {
            *device = new FakeDevice;
            return D3D_OK;
        }
        p->BackBufferCount = 1;
        *device = nullptr;
        return D3DERR_NOTAVAILABLE;
    }

private:
    friend LoggedReferences;
    ~FakeDirect3D() = default;
};

__attribute__((destructor)) void Unloaded()
{
    Log("unloaded");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    Log("Direct3DCreate9 %u", SDKVersion);
    return CreatesDirect3D ? new FakeDirect3D : nullptr;
}
