// The area a LockRect call names, for surfaces and texture levels alike.
#pragma once

#include "d3d9.h"

// The whole width × height level for a null rectangle, else the rectangle, which
// must be non-empty and lie inside the level; false (area untouched) when not.
inline bool LockedArea(const RECT* rect, UINT width, UINT height, RECT* area)
{
    if (rect == nullptr) {
        *area = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        return true;
    }
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > static_cast<LONG>(width) || rect->bottom > static_cast<LONG>(height))
        return false;
    *area = *rect;
    return true;
}
