// The public head of a window's record, the host's own (WindowHost.h): what the
// device reads behind a window handle.
#pragma once

#ifdef __EMSCRIPTEN__
#include "Win32Web.h"
#else
#include "Win32Sdl.h"
#endif
