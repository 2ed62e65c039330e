// Fuzzes the effect source parser with arbitrary bytes: every input must give
// either a description whose shader texts can be composed, or an error listing.
// The same bytes also go through the reader of compiler logs.
#include "EffectParser.h"
#include "EffectShaderLog.h"
#include "EffectShaderText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const EffectParseResult result = ParseEffectSource(source);
    if (result.errors.empty()) {
        const EffectDescription& effect = result.description;
        if (effect.techniques.empty())
            std::abort(); // a description without a technique must have been refused
        for (const EffectTechniqueDecl& technique : effect.techniques)
            for (const EffectPassDecl& pass : technique.passes) {
                ComposeEffectShader(effect, pass.vertexShader, EffectShaderStage::Vertex, {});
                ComposeEffectShader(effect, pass.pixelShader, EffectShaderStage::Pixel, {});
            }
    } else if (FormatEffectErrors(result.errors).rfind("effect(", 0) != 0) {
        std::abort();
    }
    if (EffectErrorsFromShaderLog(source, 1, "fuzz").empty())
        std::abort();
    return 0;
}
