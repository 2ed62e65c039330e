// The text an effect hands to the device for one shader stage of one pass:
// #define lines that name the parameters' registers, the caller's macros, then
// the common GLSL and the body, each after a #line directive so that the
// compiler's messages name effect-source lines.
#pragma once

#include "EffectParser.h"

#include <string>
#include <utility>
#include <vector>

enum class EffectShaderStage { Vertex, Pixel };

using EffectMacros = std::vector<std::pair<std::string, std::string>>; // name, definition

std::string ComposeEffectShader(const EffectDescription& description, const EffectShaderSource& body,
                                EffectShaderStage stage, const EffectMacros& macros);
