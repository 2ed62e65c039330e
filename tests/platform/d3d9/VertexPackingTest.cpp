// The words of a vertex that a program reads, packed side by side: which words
// go where for a program reading some of a vertex's elements, no packing where
// it would gain nothing or an element is not whole words, and the packed
// vertices taken from memory at any alignment.
#include "GLVertexPacking.h"

#include "D3D9ToGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The scene's 40-byte vertex: position (words 0–3), colour0 (4), texCoord0
// (5–6), colour1 (7), texCoord1 (8–9), at locations 0 to 4.
std::vector<GLVertexAttribute> SceneLikeAttributes(UINT colour0Offset = 16)
{
    GLAttributeFormat float4{}, color{}, float2{};
    DeclTypeToGL(D3DDECLTYPE_FLOAT4, &float4);
    DeclTypeToGL(D3DDECLTYPE_D3DCOLOR, &color);
    DeclTypeToGL(D3DDECLTYPE_FLOAT2, &float2);
    return {{0, float4, 0}, {1, color, colour0Offset}, {2, float2, 20}, {3, color, 28}, {4, float2, 32}};
}

constexpr unsigned Position = 1u << 0, Colour0 = 1u << 1, TexCoord0 = 1u << 2, Colour1 = 1u << 3, TexCoord1 = 1u << 4;

}  // namespace

TEST(VertexPackingTest, PlansTheWordsReadInDeclarationOrder)
{
    struct Case {
        const char* name;
        unsigned inputs;
        UINT stride;
        UINT colour0Offset;
        std::vector<int> sourceWords;  // empty: not packed
        std::vector<std::pair<GLuint, UINT>> offsets;
    };
    const Case cases[] = {
        {"the line pass: position and colour0", Position | Colour0,    40, 16, {0, 1, 2, 3, 4},       {{0, 0}, {1, 16}}},
        {"elements apart",                      Position | TexCoord1,  40, 16, {0, 1, 2, 3, 8, 9},    {{0, 0}, {4, 16}}},
        {"one element past the first",          Colour1,               40, 16, {7},                   {{3, 0}}},
        {"every element: nothing to gain",      0x1f,                  40, 16, {},                    {}},
        {"every element and padding",           0x1f,                  44, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {{2, 20}, {4, 32}}},
        {"a stride of part words",              Position,              42, 16, {},                    {}},
        {"an element read at a part word",      Position | Colour0,    40, 18, {},                    {}},
        {"the same element unread at a part word", Position,           40, 18, {0, 1, 2, 3},          {{0, 0}}},
        {"a stride past the packer's words",    Position,              68, 16, {},                    {}},
    };
    for (const Case& c : cases) {
        const GLVertexPacking packing = GLVertexPacking::Plan(SceneLikeAttributes(c.colour0Offset), c.inputs, c.stride);
        ASSERT_EQ(packing.words, c.sourceWords.size()) << c.name;
        for (std::size_t word = 0; word < c.sourceWords.size(); ++word)
            EXPECT_EQ(packing.sourceWords[word], c.sourceWords[word]) << c.name << ", word " << word;
        for (const auto& [location, offset] : c.offsets)
            EXPECT_EQ(packing.offsets[location], offset) << c.name << ", location " << location;
    }
}

TEST(VertexPackingTest, PacksEveryVertexFromMemoryAtAnyAlignment)
{
    const GLVertexPacking packing = GLVertexPacking::Plan(SceneLikeAttributes(), Position | TexCoord1 | Colour0, 40);
    ASSERT_EQ(packing.words, 7u);
    constexpr std::size_t VertexCount = 3;
    for (std::size_t misalignment : {0, 1, 2, 3}) {
        // Word w of vertex v holds 100 v + w.
        std::vector<unsigned char> memory(misalignment + VertexCount * 40);
        for (std::uint32_t v = 0; v < VertexCount; ++v)
            for (std::uint32_t w = 0; w < 10; ++w) {
                const std::uint32_t value = 100 * v + w;
                std::memcpy(&memory[misalignment + 40 * v + 4 * w], &value, 4);
            }
        std::vector<std::uint32_t> packed(VertexCount * packing.words, 0xdeadbeef);
        packing.Pack(&memory[misalignment], VertexCount, 40, packed.data());
        std::vector<std::uint32_t> expected;
        for (std::uint32_t v = 0; v < VertexCount; ++v)
            for (std::uint32_t w : {0, 1, 2, 3, 4, 8, 9})
                expected.push_back(100 * v + w);
        EXPECT_EQ(packed, expected) << "misaligned by " << misalignment;
    }
}
