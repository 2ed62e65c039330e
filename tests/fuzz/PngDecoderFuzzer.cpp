// Fuzzes the PNG decoder with arbitrary bytes: it must refuse or decode, never
// read out of bounds, and a decoded image must hold exactly its pixels.
//
// Nearly every random change would only meet a CRC check, and where libspng
// is the system's, uninstrumented, coverage cannot even show the way past it.
// The custom mutator therefore rewrites the CRC of every whole chunk after
// libFuzzer's change, so that the changed bytes reach the chunk and image
// decoding behind the CRC check.
#include "PngImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

uint32_t ReadBigEndian(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void WriteBigEndian(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// Chunks follow the 8-byte signature: length, type, data, CRC of type and data.
void FixChunkCrcs(uint8_t* data, size_t size)
{
    size_t offset = 8;
    while (offset + 12 <= size) {
        const uint32_t length = ReadBigEndian(data + offset);
        if (length > size - offset - 12)
            return;
        const uLong crc = crc32(0L, data + offset + 4, uInt(length + 4));
        WriteBigEndian(data + offset + 8 + length, uint32_t(crc));
        offset += size_t{length} + 12;
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    FixChunkCrcs(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<RgbaImage> image = DecodePng(data, size);
    if (image && (image->width == 0 || image->height == 0 || image->width > PngMaxSide ||
                  image->height > PngMaxSide || image->pixels.size() != size_t{image->width} * image->height * 4))
        std::abort();
    return 0;
}
