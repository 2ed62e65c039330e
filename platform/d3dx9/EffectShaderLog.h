// Turns a GLSL compiler's info log into effect errors. The shader text carries
// #line directives, so the line numbers in the log are already effect-source
// lines; this only reads them out of the compiler's own message format.
#pragma once

#include "EffectParser.h"

#include <string_view>
#include <vector>

// Errors of the log, one per error message, warnings left out. A message whose
// line cannot be read gets fallbackLine; a log without any error message gives
// one error "<what> does not compile" at fallbackLine.
std::vector<EffectError> EffectErrorsFromShaderLog(std::string_view log, int fallbackLine, std::string_view what);
