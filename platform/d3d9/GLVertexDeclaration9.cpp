// A vertex declaration.
#include "GLVertexDeclaration9.h"

#include "VertexInputs.h"

#include <algorithm>
#include <iterator>

namespace {

// Direct3D 9 allows at most MAXD3DDECLLENGTH (64) elements before the end marker.
constexpr int MaxElements = 64;

}  // namespace

bool GLVertexDeclaration9::Parse(const D3DVERTEXELEMENT9* elements, std::vector<GLVertexAttribute>* attributes)
{
    if (elements == nullptr)
        return false;
    attributes->clear();
    bool seen[std::size(VertexInputs)] = {};
    // Index 64 is read as well, so a 65th entry may be the end marker but nothing else.
    for (int i = 0; i <= MaxElements; ++i) {
        const D3DVERTEXELEMENT9& element = elements[i];
        // Stream 0xFF marks the end and is accepted only with type D3DDECLTYPE_UNUSED, as in
        // D3DDECL_END().
        if (element.Stream == 0xFF)
            return element.Type == D3DDECLTYPE_UNUSED;
        GLAttributeFormat format;
        // i == MaxElements means 64 elements went by without an end.
        if (i == MaxElements || element.Stream != 0 || element.Method != D3DDECLMETHOD_DEFAULT ||
            !DeclTypeToGL(element.Type, &format))
            return false;
        // An element that matches no VertexInputs entry adds no attribute. Each match is checked
        // against seen, so one usage and index given twice fails the whole parse.
        for (GLuint location = 0; location < std::size(VertexInputs); ++location) {
            const VertexInput& input = VertexInputs[location];
            if (input.usage != element.Usage || input.usageIndex != element.UsageIndex)
                continue;
            if (seen[location])
                return false;
            seen[location] = true;
            attributes->push_back({location, format, element.Offset});
        }
    }
    return false;
}

GLVertexDeclaration9::GLVertexDeclaration9(GLDevice9& device, std::vector<GLVertexAttribute> attributes)
    : GLDeviceObject(device, 1), attributes(std::move(attributes))
{
    for (const GLVertexAttribute& attribute : this->attributes)
        minimumStride = std::max(minimumStride, attribute.offset + attribute.format.bytes);
}
