// Reference counting for the layer's top-level objects: an object starts with
// the one reference its creator hands out and deletes itself when the last one
// is given back.
#pragma once

#include "d3d9.h"

#include <cassert>

template <class Interface>
class ReferenceCounted : public Interface {
public:
    ULONG AddRef() override { return ++references; }

    ULONG Release() override
    {
        // A release too many is the caller's fault, and the object is gone by then:
        // reading its count to refuse it would read freed memory.
        assert(references > 0);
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
