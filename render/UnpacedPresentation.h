// For tools that run the program's frames as fast as they can be drawn (the
// capture tool, the frame benchmark, the program's in-process tests): the d3d9
// module's presentation without the wait for the retrace, through the module's
// own entry point for it. The program never calls this, nor links it: the
// library tankflow_unpaced_presentation is for those tools and tests.
#pragma once

#include "Render.h"

// Sets or clears unpaced presentation for every device of the module the
// renderer loaded. False when the renderer has no module, or the module lacks
// the entry point.
bool PresentUnpaced(const Render& renderer, bool unpaced);
