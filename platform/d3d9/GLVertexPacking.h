// Vertices from memory uploaded with only what the bound vertex program reads:
// the words of the elements it reads, side by side, in a vertex of their own.
// The scene's streaks carry 40 bytes a vertex of which the line pass reads 20
// (position and colour), and every byte uploaded is copied again by the GL
// (twice in a browser: into its transfer buffer, then into its GPU process).
#pragma once

#include "GLVertexDeclaration9.h"
#include "VertexInputs.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

struct GLVertexPacking {
    // At most this many 4-byte words a caller's vertex is packed from.
    static constexpr UINT MaxSourceWords = 16;

    UINT words = 0;                                 // 4-byte words a packed vertex; 0 when not packed
    std::uint8_t sourceWords[MaxSourceWords] = {};  // the caller's vertex word each packed word is copied from
    UINT offsets[std::size(VertexInputs)] = {};     // where each location read starts in a packed vertex, bytes

    // The packing of the declaration's elements that the inputs (a bit a
    // location) read from vertices of the stride. Not packed (words 0) when
    // they fill the whole vertex already, or when an element read or the
    // stride is not whole words, or the stride is longer than MaxSourceWords.
    static GLVertexPacking Plan(const std::vector<GLVertexAttribute>& attributes, unsigned inputs, UINT stride);

    // The packed vertices of count vertices of the stride, words × count words.
    void Pack(const void* vertices, std::size_t count, UINT stride, std::uint32_t* packed) const;
};
