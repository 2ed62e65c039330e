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
        // No guard against a release too many: the object is gone by then, and
        // reading its count to refuse the call would read freed memory (the
        // sanitize build reports such a call as the use after free it is).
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
