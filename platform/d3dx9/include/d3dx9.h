// Our D3DX9, a static library on the Direct3D9-like device interface only
// (never GL): the matrix functions (d3dx9math.h), the effect (d3dx9effect.h),
// the PNG texture loader (d3dx9tex.h) and the error-listing buffer
// (d3dx9core.h). Each header lists where it differs from
// D3DX9; the main differences: effects are our own text format with GLSL
// bodies, passes are addressed by their written number, and textures keep the
// image's own size.
#pragma once

#include "d3dx9core.h"
#include "d3dx9effect.h"
#include "d3dx9math.h"
#include "d3dx9tex.h"
