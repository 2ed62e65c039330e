// The ID3DXBuffer that D3DX hands out: a copy of a text, NUL-terminated.
#pragma once

#include "d3dx9core.h"

#include <string_view>

// A new buffer with one reference, or null when memory runs out.
ID3DXBuffer* CreateTextBuffer(std::string_view text);
