// Deciphering an embedded resource with the SFMT19937 keystream.
#include "DecipherResource.h"

#include <cstdlib>

#include "Keystream.h"

namespace {

constexpr std::size_t BufferAlignment = 16;  // bytes

}  // namespace

unsigned char* DecipherResource(const unsigned char* stored, std::size_t length, std::uint32_t seed)
{
    keystream.Seed(seed);
    // aligned_alloc wants a multiple of the alignment, and at least one byte
    // so that an empty resource still yields a buffer.
    if (length > SIZE_MAX - BufferAlignment)
        return nullptr;
    const std::size_t size = (length / BufferAlignment + 1) * BufferAlignment;
    auto* plain = static_cast<unsigned char*>(std::aligned_alloc(BufferAlignment, size));
    if (plain == nullptr)
        return nullptr;
    for (std::size_t j = 0; j < length; ++j)
        plain[j] = static_cast<unsigned char>(stored[j] ^ (keystream.NextWord() & 0xFFu));
    return plain;
}
