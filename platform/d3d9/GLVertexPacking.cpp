// Packing the words a vertex program reads.
#include "GLVertexPacking.h"

#include <array>
#include <cstring>
#include <utility>

GLVertexPacking GLVertexPacking::Plan(const std::vector<GLVertexAttribute>& attributes, unsigned inputs, UINT stride)
{
    GLVertexPacking packing;
    if (stride % 4 != 0 || stride / 4 > MaxSourceWords)
        return packing;
    UINT words = 0;
    for (const GLVertexAttribute& attribute : attributes) {
        if ((inputs & (1u << attribute.location)) == 0)
            continue;
        if (attribute.offset % 4 != 0 || attribute.format.bytes % 4 != 0)
            return GLVertexPacking{};
        packing.offsets[attribute.location] = 4 * words;
        for (UINT word = 0; word < attribute.format.bytes / 4; ++word)
            packing.sourceWords[words++] = static_cast<std::uint8_t>(attribute.offset / 4 + word);
    }
    // Nothing to gain when every word is read.
    if (4 * words == stride)
        return GLVertexPacking{};
    packing.words = words;
    return packing;
}

namespace {

// The common case, elements read that lie side by side: one copy of a size
// known to the compiler a vertex, which it turns into a few loads and stores
// where a copy of words named by a table is a loop of its own per vertex.
template <UINT Words>
void PackRun(const unsigned char* vertex, std::size_t count, UINT stride, std::uint32_t* packed)
{
    for (std::size_t i = 0; i < count; ++i, vertex += stride, packed += Words)
        std::memcpy(packed, vertex, 4 * Words);
}

using RunPacker = void (*)(const unsigned char*, std::size_t, UINT, std::uint32_t*);

template <std::size_t... Words>
constexpr std::array<RunPacker, sizeof...(Words)> RunPackers(std::index_sequence<Words...>)
{
    return {PackRun<UINT(Words) + 1>...};
}

// PackRun<n> at n - 1.
constexpr auto RunPackerOf = RunPackers(std::make_index_sequence<GLVertexPacking::MaxSourceWords>());

}  // namespace

void GLVertexPacking::Pack(const void* vertices, std::size_t count, UINT stride, std::uint32_t* packed) const
{
    const auto* vertex = static_cast<const unsigned char*>(vertices);
    if (words == 0)
        return;
    bool oneRun = true;
    for (UINT word = 1; word < words; ++word)
        oneRun = oneRun && sourceWords[word] == sourceWords[0] + word;
    if (oneRun) {
        RunPackerOf[words - 1](vertex + 4 * std::size_t{sourceWords[0]}, count, stride, packed);
        return;
    }
    for (std::size_t i = 0; i < count; ++i, vertex += stride) {
        for (UINT word = 0; word < words; ++word)
            std::memcpy(packed++, vertex + 4 * std::size_t{sourceWords[word]}, 4);
    }
}
