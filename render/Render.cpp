// Device bring-up and teardown.
#include "Render.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DecipherResource.h"
#include "EmbeddedResources.h"
#include "SafeRelease.h"

Render render;

namespace {

// "エラー"
constexpr char ErrorCaption[] = "\x83G\x83\x89\x81[";
// "シェーダーコンパイルエラー"
constexpr char ShaderCompileErrorCaption[] = "\x83V\x83" "F\x81[\x83_\x81[\x83R\x83\x93\x83p\x83" "C\x83\x8b\x83G\x83\x89\x81[";
// "Direct3Dの初期化に失敗しました."
constexpr char Direct3DFailedText[] = "Direct3D\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd.";
// "Direct3Dデバイスを初期化できませんでした."
constexpr char DeviceFailedText[] = "Direct3D\x83" "f\x83o\x83" "C\x83X\x82\xf0\x8f\x89\x8a\xfa\x89\xbb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd.";
// "シェーダーをコンパイルできませんでした." — when the effect fails without an error listing.
constexpr char NoListingText[] = "\x83V\x83" "F\x81[\x83_\x81[\x82\xf0\x83R\x83\x93\x83p\x83" "C\x83\x8b\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd.";

// The three lines of the shader-model message, around the adapter's description
// and its vertex shader version:
// "グラフィックハードウェアが ShaderModel 2.0 に対応していません。"
constexpr char ShaderModelLine1[] = "\x83O\x83\x89\x83t\x83" "B\x83" "b\x83N\x83n\x81[\x83h\x83" "E\x83" "F\x83" "A\x82\xaa ShaderModel 2.0 \x82\xc9\x91\xce\x89\x9e\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";
// "現在お使いの"
constexpr char ShaderModelLine2Start[] = "\x8c\xbb\x8d\xdd\x82\xa8\x8eg\x82\xa2\x82\xcc";
// "は ShaderModel "
constexpr char ShaderModelLine2Middle[] = "\x82\xcd ShaderModel ";
// " までの対応です。"
constexpr char ShaderModelLine2End[] = " \x82\xdc\x82\xc5\x82\xcc\x91\xce\x89\x9e\x82\xc5\x82\xb7\x81" "B";
// "このデモプログラムの実行には ShaderModel 3.0 以降対応の環境が必要です。"
constexpr char ShaderModelLine3[] = "\x82\xb1\x82\xcc\x83" "f\x83\x82\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xcc\x8e\xc0\x8ds\x82\xc9\x82\xcd ShaderModel 3.0 \x88\xc8\x8d~\x91\xce\x89\x9e\x82\xcc\x8a\xc2\x8b\xab\x82\xaa\x95K\x97v\x82\xc5\x82\xb7\x81" "B";

// Devices below this vertex shader version are turned away.
constexpr DWORD RequiredVertexShaderVersion = D3DVS_VERSION(2, 0);

// The shader-model message for an adapter; `description` need not be terminated
// within its array.
std::string ShaderModelMessage(const char (&description)[MAX_DEVICE_IDENTIFIER_STRING], DWORD version)
{
    char line2[2 * MAX_DEVICE_IDENTIFIER_STRING];
    std::snprintf(line2, sizeof line2, "%s\"%.*s\"%s%u.%u%s", ShaderModelLine2Start,
                  static_cast<int>(strnlen(description, sizeof description)), description,
                  ShaderModelLine2Middle, (version >> 8) & 0xFFu, version & 0xFFu, ShaderModelLine2End);
    return std::string(ShaderModelLine1) + "\n" + line2 + "\n" + ShaderModelLine3;
}

// The text of an effect's error listing, or a fixed text when there is none.
std::string ErrorListingText(ID3DXBuffer* errors)
{
    if (errors == nullptr || errors->GetBufferPointer() == nullptr)
        return NoListingText;
    const char* text = static_cast<const char*>(errors->GetBufferPointer());
    return std::string(text, strnlen(text, errors->GetBufferSize()));
}

}  // namespace

Render::~Render()
{
    Release();
}

bool Render::Init(std::int32_t width, std::int32_t height, HWND hwnd, bool windowed)
{
    this->width = width;
    this->height = height;

    d3d9Module = LoadLibraryA("d3d9.dll");
    if (d3d9Module == nullptr)
        return false;

    // A module without the entry point counts as one whose entry returned null.
    const auto create = reinterpret_cast<Direct3DCreate9Function>(GetProcAddress(d3d9Module, "Direct3DCreate9"));
    direct3d = create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
    if (direct3d == nullptr) {
        MessageBoxA(hwnd, Direct3DFailedText, ErrorCaption, MB_OK);
        return false;
    }

    // Zeroed first: a failed query reads as version 0.0 and is turned away, and a
    // failed identity query shows an empty description.
    D3DCAPS9 caps{};
    direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    if (caps.VertexShaderVersion < RequiredVertexShaderVersion) {
        D3DADAPTER_IDENTIFIER9 identifier{};
        direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier);
        MessageBoxA(hwnd, ShaderModelMessage(identifier.Description, caps.VertexShaderVersion).c_str(),
                    ErrorCaption, MB_OK);
        return false;
    }

    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = static_cast<UINT>(width);
    parameters.BackBufferHeight = static_cast<UINT>(height);
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 2;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.MultiSampleQuality = 0;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = nullptr;  // the focus window serves
    parameters.Windowed = windowed ? TRUE : FALSE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    parameters.Flags = 0;
    parameters.FullScreen_RefreshRateInHz = 0;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_ONE;

    // A first failure may have written the back-buffer count the device can
    // offer into the parameters, so the same call is tried once more.
    for (int attempt = 0; attempt < 2 && device == nullptr; ++attempt) {
        if (FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device)))
            device = nullptr;
    }
    if (device == nullptr) {
        MessageBoxA(hwnd, DeviceFailedText, ErrorCaption, MB_OK);
        return false;
    }

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);

    // Keeps graphics-profiling tools from analysing the process.
    D3DPERF_SetOptions(1);

    // The plain source is freed whatever the outcome, so that a failed
    // compilation leaks nothing either.
    unsigned char* source = DecipherResource(effectSource, effectSourceLength);
    ID3DXBuffer* errors = nullptr;
    const HRESULT created = source != nullptr
        ? D3DXCreateEffect(device, source, static_cast<UINT>(effectSourceLength), nullptr, nullptr,
                           D3DXSHADER_SKIPVALIDATION, nullptr, &effect, &errors)
        : E_OUTOFMEMORY;
    std::free(source);
    if (created != D3D_OK) {
        MessageBoxA(hwnd, ErrorListingText(errors).c_str(), ShaderCompileErrorCaption, MB_OK);
        if (errors != nullptr)
            errors->Release();
        return false;
    }
    if (errors != nullptr)
        errors->Release();
    return true;
}

void Render::Release()
{
    SafeRelease(effect);
    SafeRelease(device);
    SafeRelease(direct3d);
    if (d3d9Module != nullptr) {
        FreeLibrary(d3d9Module);
        d3d9Module = nullptr;
    }
}
