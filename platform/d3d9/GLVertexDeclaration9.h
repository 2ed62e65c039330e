// A vertex declaration: its elements turned into GL attribute formats at the
// locations VertexInputs.h gives by usage and usage index. Elements whose usage
// no shader input reads are accepted and not fed.
#pragma once

#include "D3D9ToGL.h"
#include "GLDeviceObject.h"

#include <vector>

struct GLVertexAttribute {
    GLuint            location;
    GLAttributeFormat format;
    UINT              offset;  // bytes from the start of the vertex
};

class GLVertexDeclaration9 final : public IDirect3DVertexDeclaration9, public GLDeviceObject {
public:
    // The attributes of the elements up to D3DDECL_END(); false for an element
    // in another stream than 0, of an unknown type or method, given twice for
    // the same usage and index, or when the list has no end within 64 elements.
    static bool Parse(const D3DVERTEXELEMENT9* elements, std::vector<GLVertexAttribute>* attributes);

    GLVertexDeclaration9(GLDevice9& device, std::vector<GLVertexAttribute> attributes);

    ULONG AddRef() override { return AddRefObject(); }
    ULONG Release() override { return ReleaseObject(); }

    const std::vector<GLVertexAttribute>& Attributes() const { return attributes; }
    // The smallest stride that holds every element.
    UINT MinimumStride() const { return minimumStride; }

private:
    ~GLVertexDeclaration9() override = default;

    std::vector<GLVertexAttribute> attributes;
    UINT minimumStride = 0;
};
