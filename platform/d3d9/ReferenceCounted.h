// Reference counting for the layer's top-level objects: an object starts with
// the one reference its creator hands out and deletes itself when the last one
// is given back.
#pragma once

#include "d3d9.h"

template <class Interface>
class ReferenceCounted : public Interface {
public:
    ULONG AddRef() override { return ++references; }

    ULONG Release() override
    {
        if (references == 0)  // a release too many: nothing left to give back
            return 0;
        if (--references > 0)
            return references;
        delete this;
        return 0;
    }

protected:
    ReferenceCounted() = default;
    virtual ~ReferenceCounted() = default;

private:
    ULONG references = 1;
};
