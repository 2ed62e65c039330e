// Decodes with libspng into its RGBA8 output format, which expands grey, grey
// with alpha, palette and 16-bit images alike.
#include "PngImage.h"

#include <memory>
#include <spng.h>

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// Ancillary chunks (text, profiles) are never needed; this bounds what a damaged
// or hostile file can make libspng keep.
constexpr size_t ChunkSizeLimit = 1u << 24;
constexpr size_t ChunkCacheLimit = 1u << 24;

} // namespace

std::optional<RgbaImage> DecodePng(const void* data, size_t size)
{
    if (!data || size == 0)
        return std::nullopt;
    const std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(0));
    if (!context)
        return std::nullopt;
    spng_ctx* ctx = context.get();
    spng_ihdr header;
    size_t decodedSize = 0;
    if (spng_set_image_limits(ctx, PngMaxSide, PngMaxSide) != 0 ||
        spng_set_chunk_limits(ctx, ChunkSizeLimit, ChunkCacheLimit) != 0 ||
        spng_set_png_buffer(ctx, data, size) != 0 || spng_get_ihdr(ctx, &header) != 0 ||
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &decodedSize) != 0 ||
        decodedSize != size_t{header.width} * header.height * 4)
        return std::nullopt;
    RgbaImage image{header.width, header.height, std::vector<uint8_t>(decodedSize)};
    // libspng stops reading once it has every row; reading on to IEND checks the
    // last image chunk's CRC and the end of the file, so damage there is noticed.
    if (spng_decode_image(ctx, image.pixels.data(), decodedSize, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0 ||
        spng_decode_chunks(ctx) != 0)
        return std::nullopt;
    return image;
}
