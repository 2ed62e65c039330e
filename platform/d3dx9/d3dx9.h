// Our D3DX9, a static library on the Direct3D9-like device interface only
// (never GL): the matrix functions (d3dx9math.h), the effect (d3dx9effect.h),
// the PNG texture loader (d3dx9tex.h), the error-listing buffer (d3dx9core.h)
// and the profiling opt-out below. Each header lists where it differs from
// D3DX9; the main differences: effects are our own text format with GLSL
// bodies, passes are addressed by their written number, and textures keep the
// image's own size.
#pragma once

#include "d3dx9core.h"
#include "d3dx9effect.h"
#include "d3dx9math.h"
#include "d3dx9tex.h"

// Direct3D 9's opt-out of analysis by graphics-profiling tools. GL has no such
// switch for tools to honour, so this does nothing. It lives in this linked
// library because the d3d9 module is only ever loaded at run time.
void D3DPERF_SetOptions(DWORD dwOptions);
