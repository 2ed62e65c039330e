// A test double of the device: it records what D3DX asks of it (shader texts,
// shader and texture bindings, constant uploads, texture bytes), counts the
// references of everything it hands out, and fails shader creation on demand
// with a given compiler log.
#pragma once

#include "d3d9.h"

#include <cstdint>
#include <string>
#include <vector>

// Counts the objects of one kind still alive, for leak checks.
struct LiveCount {
    // Incremented by each Counted constructor and decremented when that object's last reference is
    // released, so a value of zero after a test means nothing handed out of that kind is still
    // alive.
    int value = 0;
};

// Gives a device object a reference count that starts at 1 for whoever receives it from the
// device; the release that brings it to 0 lowers the shared LiveCount and deletes the object.
template <typename Interface>
class Counted : public Interface {
public:
    explicit Counted(LiveCount& live) : live(live) { ++live.value; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        const ULONG remaining = --references;
        if (remaining == 0) {
            --live.value;
            delete this;
        }
        return remaining;
    }
    ULONG references = 1;

protected:
    // Protected, so these objects are destroyed only through Release.
    virtual ~Counted() = default;

private:
    LiveCount& live;
};

class RecordingShader final : public Counted<IDirect3DVertexShader9> {
public:
    RecordingShader(LiveCount& live, std::string text) : Counted(live), text(std::move(text)) {}
    std::string text;
};

class RecordingPixelShader final : public Counted<IDirect3DPixelShader9> {
public:
    RecordingPixelShader(LiveCount& live, std::string text) : Counted(live), text(std::move(text)) {}
    std::string text;
};

// A texture whose level 0 rows are `pitch` bytes apart.
class RecordingTexture final : public Counted<IDirect3DTexture9> {
public:
    // The level 0 bytes are pitch × height, filled with 0xEE so that bytes the loader never
    // writes, such as the padding at each row's end, stay visible to the test.
    RecordingTexture(LiveCount& live, UINT width, UINT height, INT pitch)
        : Counted(live), width(width), height(height), pitch(pitch), bytes(size_t(pitch) * height, 0xEE)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return 1; }
    // Reports the same 32-bit ARGB managed description whatever level is asked for, since the
    // texture only ever has one level.
    HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC* pDesc) override
    {
        *pDesc = {D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, 0, D3DPOOL_MANAGED, D3DMULTISAMPLE_NONE, 0, width, height};
        return D3D_OK;
    }
    // Refuses any level but 0 and a second lock before an unlock, so a loader that locks twice or
    // uses other levels gets D3DERR_INVALIDCALL.
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT*, DWORD) override
    {
        if (Level != 0 || locked)
            return D3DERR_INVALIDCALL;
        locked = true;
        *pLockedRect = {pitch, bytes.data()};
        return D3D_OK;
    }
    HRESULT UnlockRect(UINT Level) override
    {
        if (Level != 0 || !locked)
            return D3DERR_INVALIDCALL;
        locked = false;
        // Counts only successful unlocks, so a test can check that every lock was paired with an
        // unlock.
        ++unlocks;
        return D3D_OK;
    }
    UINT width, height;
    INT pitch;
    std::vector<uint8_t> bytes;
    bool locked = false;
    int unlocks = 0;
};

struct ConstantUpload {
    bool vertexStage;
    UINT startRegister;
    std::vector<float> values;
};

struct TextureBinding {
    DWORD stage;
    IDirect3DBaseTexture9* texture;
};

struct CreatedTexture {
    UINT width, height, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
};

class RecordingDevice final : public IDirect3DDevice9 {
public:
    // Device references other than the test's own.
    int ExtraReferences() const { return int(references) - 1; }

    ULONG AddRef() override { return ++references; }
    // Never deletes: the count only tracks balance, since the device object is owned by the test.
    ULONG Release() override { return --references; } // lives on the test's stack

    HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override
    {
        // The shader bytes are read as a NUL-terminated text, which is what the tests record and
        // match against failWhenShaderContains.
        const std::string text = reinterpret_cast<const char*>(pFunction);
        vertexShaderTexts.push_back(text);
        return CreateShader<RecordingShader>(text, ppShader);
    }
    HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override
    {
        const std::string text = reinterpret_cast<const char*>(pFunction);
        pixelShaderTexts.push_back(text);
        return CreateShader<RecordingPixelShader>(text, ppShader);
    }
    const char* GetLastShaderLog() override { return lastLog.c_str(); }

    HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override
    {
        // Keeps the pointer without taking a reference, and casts without checking, so only
        // shaders made by this device may be bound.
        vertexShader = static_cast<RecordingShader*>(pShader);
        return D3D_OK;
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override
    {
        pixelShader = static_cast<RecordingPixelShader*>(pShader);
        return D3D_OK;
    }
    HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override
    {
        // Copies 4 floats per register: with Vector4fCount 2 from register 5, 8 floats are
        // recorded starting at register 5; a count of 0 records an empty list.
        uploads.push_back({true, StartRegister, {pConstantData, pConstantData + 4 * Vector4fCount}});
        return D3D_OK;
    }
    HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override
    {
        uploads.push_back({false, StartRegister, {pConstantData, pConstantData + 4 * Vector4fCount}});
        return D3D_OK;
    }
    HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override
    {
        textureBindings.push_back({Stage, pTexture});
        return D3D_OK;
    }
    HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                          IDirect3DTexture9** ppTexture, HANDLE*) override
    {
        // The request is recorded before the failure check, so a test can see what was asked for
        // even when creation fails.
        createdTextures.push_back({Width, Height, Levels, Usage, Format, Pool});
        if (failTextureCreation)
            return D3DERR_OUTOFVIDEOMEMORY;
        // Pitch is 4 bytes per pixel plus padding: a 16-pixel-wide texture with the default
        // padding of 12 has rows 76 bytes apart, so a loader that assumes tight rows writes to the
        // wrong place. Levels is recorded but ignored.
        lastTexture = new RecordingTexture(liveTextures, Width, Height, INT(Width * 4 + texturePitchPadding));
        *ppTexture = lastTexture;
        return D3D_OK;
    }

    // Not used by D3DX.
    HRESULT BeginScene() override { return D3DERR_INVALIDCALL; }
    HRESULT EndScene() override { return D3DERR_INVALIDCALL; }
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetRenderTarget(DWORD, IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetRenderTarget(DWORD, IDirect3DSurface9**) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9*) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                   UINT) override
    {
        return D3DERR_INVALIDCALL;
    }

    // Shader creation fails, with failingLog as the log, for texts containing
    // failWhenShaderContains (when not empty).
    std::string failWhenShaderContains;
    std::string failingLog;
    bool failTextureCreation = false;
    // Keeps rows wider than width × 4, so that code assuming the rows are packed tightly is
    // caught.
    UINT texturePitchPadding = 12;

    std::vector<std::string> vertexShaderTexts, pixelShaderTexts;
    RecordingShader* vertexShader = nullptr;
    RecordingPixelShader* pixelShader = nullptr;
    std::vector<ConstantUpload> uploads;
    std::vector<TextureBinding> textureBindings;
    std::vector<CreatedTexture> createdTextures;
    RecordingTexture* lastTexture = nullptr;
    LiveCount liveShaders, liveTextures;

private:
    template <typename Shader, typename Interface>
    HRESULT CreateShader(const std::string& text, Interface** ppShader)
    {
        // On failure no shader object is made, so liveShaders stays the same and ppShader is not
        // written.
        if (!failWhenShaderContains.empty() && text.find(failWhenShaderContains) != std::string::npos) {
            lastLog = failingLog;
            return D3DERR_INVALIDCALL;
        }
        // Cleared on success, so the log only ever describes the latest creation.
        lastLog.clear();
        *ppShader = new Shader(liveShaders, text);
        return D3D_OK;
    }

    ULONG references = 1;
    std::string lastLog;
};
