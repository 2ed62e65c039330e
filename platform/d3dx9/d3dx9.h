// Our D3DX9: the matrix functions, the effect and the texture loader, on the
// Direct3D9-like device interface only.
#pragma once

#include "d3dx9core.h"
#include "d3dx9effect.h"
#include "d3dx9math.h"
#include "d3dx9tex.h"

// Direct3D 9's opt-out of analysis by graphics-profiling tools. GL has no such
// switch for tools to honour, so this does nothing. It lives in this linked
// library because the d3d9 module is only ever loaded at run time.
void D3DPERF_SetOptions(DWORD dwOptions);
