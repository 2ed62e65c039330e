// The d3d9.so beside the running test program, loaded as the renderer loads it.
#pragma once

#include "d3d9.h"

// The Direct3DCreate9 of the module, loaded once per process; null when the
// module cannot be loaded (the reason is printed).
Direct3DCreate9Function LoadDirect3DCreate9();
