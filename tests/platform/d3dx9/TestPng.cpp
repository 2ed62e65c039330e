// libspng's encoder, to buffer, one call per image.
#include "TestPng.h"

#include <cstdlib>
#include <cstring>
#include <spng.h>
#include <stdexcept>

// Builds one 8-bit PNG from the spec in memory; any libspng failure becomes a runtime_error
// carrying libspng's message.
std::vector<uint8_t> EncodeTestPng(const TestPngSpec& spec)
{
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    // Needed so the finished image can be taken with spng_get_png_buffer rather than written to a
    // stream.
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = spec.width;
    header.height = spec.height;
    header.bit_depth = 8;
    header.color_type = spec.colorType;
    spng_set_ihdr(ctx, &header);
    if (!spec.palette.empty()) {
        spng_plte palette{};
        // Three bytes per entry; trailing bytes are dropped, so 7 palette bytes give 2 entries.
        palette.n_entries = uint32_t(spec.palette.size() / 3);
        for (uint32_t i = 0; i < palette.n_entries; ++i)
            palette.entries[i] = {spec.palette[3 * i], spec.palette[3 * i + 1], spec.palette[3 * i + 2], 0};
        spng_set_plte(ctx, &palette);
    }
    if (!spec.paletteAlpha.empty()) {
        spng_trns transparency{};
        transparency.n_type3_entries = uint32_t(spec.paletteAlpha.size());
        std::memcpy(transparency.type3_alpha, spec.paletteAlpha.data(), spec.paletteAlpha.size());
        spng_set_trns(ctx, &transparency);
    }
    const int encoded = spng_encode_image(ctx, spec.pixels.data(), spec.pixels.size(), SPNG_FMT_PNG,
                                          SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    int error = 0;
    // The buffer is only taken after a successful encode; the message uses the encode error if
    // there is one, or the buffer error otherwise.
    void* buffer = encoded == 0 ? spng_get_png_buffer(ctx, &size, &error) : nullptr;
    spng_ctx_free(ctx);
    if (!buffer)
        throw std::runtime_error("test PNG not encoded: " + std::string(spng_strerror(encoded ? encoded : error)));
    std::vector<uint8_t> png(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    // The buffer taken from the context belongs to the caller and outlives spng_ctx_free, so it is
    // freed here once it has been copied.
    std::free(buffer);
    return png;
}
