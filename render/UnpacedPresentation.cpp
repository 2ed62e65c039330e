// The d3d9 module's unpaced presentation, for tools.
#include "UnpacedPresentation.h"

// A renderer whose Init never loaded the module has nothing to search, so this reports false
// without any lookup.
bool PresentUnpaced(const Render& renderer, bool unpaced)
{
    if (renderer.d3d9Module == nullptr)
        return false;
    const auto set = reinterpret_cast<Direct3DPresentUnpaced9Function>(
        GetProcAddress(renderer.d3d9Module, "Direct3DPresentUnpaced9"));
    if (set == nullptr)
        return false;
    set(unpaced ? TRUE : FALSE);
    return true;
}
