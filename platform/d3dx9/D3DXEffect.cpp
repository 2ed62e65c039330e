// The effect runtime on the device interface, and D3DXCreateEffect, which parses
// the source and compiles every pass's two shaders at once.
#include "d3dx9effect.h"

#include "EffectParser.h"
#include "EffectShaderLog.h"
#include "EffectShaderText.h"
#include "ReferenceCounted.h"
#include "TextBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One pass as the effect source numbers it; both shaders stay null until Compile creates them, and
// stay null if creation fails.
struct CompiledPass {
    unsigned number;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
};

// Built in the description's technique and pass order, so Compile can index the description and
// this copy with the same t and p.
struct CompiledTechnique {
    std::string name;
    std::vector<CompiledPass> passes;
};

struct ParameterValue {
    EffectParameterDecl decl;
    // Set and replaced only through SetTexture, which takes a reference before giving the old one
    // back; the destructor gives back the last one.
    IDirect3DBaseTexture9* texture = nullptr; // Texture parameters: one reference held
};

class Effect final : public ReferenceCounted<ID3DXEffect> {
public:
    // The constant store starts zeroed, four floats per register, so a parameter never set is
    // uploaded as zeros. The device reference taken here is given back in the destructor.
    Effect(IDirect3DDevice9* device, const EffectDescription& description)
        : device(device), constants(description.constantRegisterCount * 4, 0.0f)
    {
        device->AddRef();
        for (const EffectParameterDecl& decl : description.parameters)
            parameters.push_back({decl});
        for (const EffectTechniqueDecl& technique : description.techniques) {
            CompiledTechnique& compiled = techniques.emplace_back();
            compiled.name = technique.name;
            for (const EffectPassDecl& pass : technique.passes)
                compiled.passes.push_back({pass.number});
        }
    }

    // Creates every shader; the errors name effect-source lines.
    std::vector<EffectError> Compile(const EffectDescription& description, const EffectMacros& macros)
    {
        std::vector<EffectError> errors;
        // Runs after each shader creation. On failure the device's last shader log is turned into
        // errors that name effect-source lines, counted from the body's starting line.
        const auto report = [&](HRESULT result, const EffectShaderSource& body, const std::string& what) {
            if (SUCCEEDED(result))
                return;
            const char* log = device->GetLastShaderLog();
            for (EffectError& error : EffectErrorsFromShaderLog(log ? log : "", body.line, what)) {
                // The common GLSL is in every shader: report each of its errors once.
                const bool seen = std::any_of(errors.begin(), errors.end(), [&](const EffectError& other) {
                    return other.line == error.line && other.message == error.message;
                });
                if (!seen)
                    errors.push_back(std::move(error));
            }
        };
        for (size_t t = 0; t < techniques.size(); ++t)
            for (size_t p = 0; p < techniques[t].passes.size(); ++p) {
                const EffectPassDecl& pass = description.techniques[t].passes[p];
                CompiledPass& compiled = techniques[t].passes[p];
                const std::string where =
                    " of pass " + std::to_string(pass.number) + " of technique '" + techniques[t].name + "'";
                const std::string vertexText =
                    ComposeEffectShader(description, pass.vertexShader, EffectShaderStage::Vertex, macros);
                // Each stage is composed and created straight after the other, because
                // GetLastShaderLog holds only the log of the most recent creation.
                report(device->CreateVertexShader(reinterpret_cast<const DWORD*>(vertexText.c_str()),
                                                  &compiled.vertexShader),
                       pass.vertexShader, "the vertex shader" + where);
                const std::string pixelText =
                    ComposeEffectShader(description, pass.pixelShader, EffectShaderStage::Pixel, macros);
                report(device->CreatePixelShader(reinterpret_cast<const DWORD*>(pixelText.c_str()),
                                                 &compiled.pixelShader),
                       pass.pixelShader, "the pixel shader" + where);
            }
        // Holds every failing shader's errors, not just the first, so one call reports all of
        // them.
        return errors;
    }

    HRESULT SetTechnique(D3DXHANDLE hTechnique) override
    {
        if (!hTechnique)
            return D3DERR_INVALIDCALL;
        // A handle may be the pointer to the stored name or any string with the same text. An
        // unknown name leaves the current technique as it was.
        for (size_t i = 0; i < techniques.size(); ++i)
            if (hTechnique == techniques[i].name.c_str() || techniques[i].name == hTechnique) {
                currentTechnique = i;
                return D3D_OK;
            }
        return D3DERR_INVALIDCALL;
    }

    HRESULT Begin(UINT* pPasses, DWORD) override
    {
        if (pPasses) {
            UINT count = 0;
            // The count is the highest pass number plus one, not the number of passes. Passes
            // numbered 0 and 2 give 3, and BeginPass(1) then fails because no pass has that
            // number. A technique with no passes gives 0.
            for (const CompiledPass& pass : techniques[currentTechnique].passes)
                count = std::max(count, pass.number + 1);
            *pPasses = count;
        }
        begun = true;
        return D3D_OK;
    }

    HRESULT BeginPass(UINT Pass) override
    {
        if (!begun)
            return D3DERR_INVALIDCALL;
        const std::vector<CompiledPass>& passes = techniques[currentTechnique].passes;
        const auto pass = std::find_if(passes.begin(), passes.end(),
                                       [&](const CompiledPass& candidate) { return candidate.number == Pass; });
        if (pass == passes.end())
            return D3DERR_INVALIDCALL;
        // A shader whose creation failed is still null here, since Compile stops the effect from
        // being handed out when any creation fails.
        device->SetVertexShader(pass->vertexShader);
        device->SetPixelShader(pass->pixelShader);
        // Every parameter's registers are sent to both stages from c0. A value set after BeginPass
        // reaches the device only at the next BeginPass.
        if (!constants.empty()) {
            const UINT registers = static_cast<UINT>(constants.size() / 4);
            device->SetVertexShaderConstantF(0, constants.data(), registers);
            device->SetPixelShaderConstantF(0, constants.data(), registers);
        }
        // Each texture parameter is bound at its register, and a parameter with no texture binds
        // null there.
        for (const ParameterValue& parameter : parameters)
            if (parameter.decl.type == EffectParameterType::Texture)
                device->SetTexture(parameter.decl.registerIndex, parameter.texture);
        return D3D_OK;
    }

    // Only checks the Begin/End bracket; the pass's shaders stay bound.
    HRESULT EndPass() override { return begun ? D3D_OK : D3DERR_INVALIDCALL; }

    HRESULT End() override
    {
        if (!begun)
            return D3DERR_INVALIDCALL;
        // Clears the flag only; shaders and textures stay bound on the device.
        begun = false;
        return D3D_OK;
    }

    D3DXHANDLE GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) override
    {
        // Only top-level parameters are looked up, so any parent handle is refused. The returned
        // pointer stays valid for the effect's lifetime, because parameters is filled once in the
        // constructor and never resized.
        if (hParameter || !pName)
            return nullptr;
        for (const ParameterValue& parameter : parameters)
            if (parameter.decl.name == pName)
                return parameter.decl.name.c_str();
        return nullptr;
    }

    HRESULT SetMatrix(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) override
    {
        ParameterValue* parameter = Find(hParameter, EffectParameterType::Matrix);
        if (!parameter || !pMatrix)
            return D3DERR_INVALIDCALL;
        // A matrix covers four registers, 16 floats, from its register. At register 4 it fills
        // floats 16 to 31, that is c4 to c7.
        std::memcpy(&constants[parameter->decl.registerIndex * 4], pMatrix->m, sizeof pMatrix->m);
        return D3D_OK;
    }

    HRESULT SetVector(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) override
    {
        ParameterValue* parameter = Find(hParameter, EffectParameterType::Vector);
        if (!parameter || !pVector)
            return D3DERR_INVALIDCALL;
        // A vector fills exactly one register: floats registerIndex*4 to registerIndex*4+3.
        const float value[4] = {pVector->x, pVector->y, pVector->z, pVector->w};
        std::memcpy(&constants[parameter->decl.registerIndex * 4], value, sizeof value);
        return D3D_OK;
    }

    HRESULT SetTexture(D3DXHANDLE hParameter, IDirect3DBaseTexture9* pTexture) override
    {
        ParameterValue* parameter = Find(hParameter, EffectParameterType::Texture);
        if (!parameter)
            return D3DERR_INVALIDCALL;
        // The new reference is taken before the old one is given back. Setting the texture already
        // held would otherwise release it, possibly to zero, before adding to it again.
        if (pTexture)
            pTexture->AddRef();
        if (parameter->texture)
            parameter->texture->Release();
        parameter->texture = pTexture;
        return D3D_OK;
    }

private:
    ~Effect()
    {
        // Textures and shaders are given back before the device, which is released last.
        for (ParameterValue& parameter : parameters)
            if (parameter.texture)
                parameter.texture->Release();
        for (CompiledTechnique& technique : techniques)
            for (CompiledPass& pass : technique.passes) {
                if (pass.vertexShader)
                    pass.vertexShader->Release();
                if (pass.pixelShader)
                    pass.pixelShader->Release();
            }
        device->Release();
    }

    // A handle is the pointer GetParameterByName gave, or the name itself.
    ParameterValue* Find(D3DXHANDLE handle, EffectParameterType type)
    {
        if (!handle)
            return nullptr;
        for (ParameterValue& parameter : parameters)
            if (handle == parameter.decl.name.c_str() || parameter.decl.name == handle)
                return parameter.decl.type == type ? &parameter : nullptr;
        return nullptr;
    }

    IDirect3DDevice9* device;
    std::vector<float> constants; // the constant registers of every parameter, 4 floats each
    std::vector<ParameterValue> parameters;
    std::vector<CompiledTechnique> techniques;
    size_t currentTechnique = 0;
    bool begun = false;
};

HRESULT Fail(const std::vector<EffectError>& errors, ID3DXBuffer** ppCompilationErrors)
{
    // The buffer carries every error, formatted; the effect itself is never handed out on this
    // path.
    if (ppCompilationErrors)
        *ppCompilationErrors = CreateTextBuffer(FormatEffectErrors(errors));
    return D3DXERR_INVALIDDATA;
}

} // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, const void* pSrcData, UINT SrcDataLen,
                         const D3DXMACRO* pDefines, ID3DXInclude* pInclude, DWORD, ID3DXEffectPool* pPool,
                         ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors)
{
    // Both outputs are cleared first, so a caller sees null on every failure path.
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    if (!ppEffect)
        return D3DERR_INVALIDCALL;
    *ppEffect = nullptr;
    // Includes and effect pools are refused. A null source is accepted only with length 0 and is
    // parsed as empty text.
    if (!pDevice || (!pSrcData && SrcDataLen != 0) || pInclude || pPool)
        return D3DERR_INVALIDCALL;

    const EffectParseResult parsed =
        ParseEffectSource(std::string_view(static_cast<const char*>(pSrcData), pSrcData ? SrcDataLen : 0));
    if (!parsed.errors.empty())
        return Fail(parsed.errors, ppCompilationErrors);

    EffectMacros macros;
    // The define list ends at the first entry whose Name is null; a null Definition becomes the
    // empty text.
    for (const D3DXMACRO* macro = pDefines; macro && macro->Name; ++macro)
        macros.emplace_back(macro->Name, macro->Definition ? macro->Definition : "");

    Effect* effect = new Effect(pDevice, parsed.description);
    const std::vector<EffectError> errors = effect->Compile(parsed.description, macros);
    if (!errors.empty()) {
        // The effect still holds its single reference here, so this Release deletes it. The
        // destructor gives back the shaders created so far and the device reference.
        effect->Release();
        return Fail(errors, ppCompilationErrors);
    }
    *ppEffect = effect;
    return D3D_OK;
}
