// The overlay image the program carries, deciphered and decoded with libspng.
#include "OverlayImage.h"

#include <cstdlib>

#include <spng.h>

#include "DecipherResource.h"
#include "EmbeddedResources.h"

// Deciphers the embedded overlay into PNG bytes and decodes them with libspng as RGBA8, sizing the
// buffer from the decoder's own size query; any failed step leaves the result empty.
std::vector<unsigned char> OverlayRgba()
{
    unsigned char* png = DecipherResource(overlayImage, overlayImageLength);
    std::vector<unsigned char> rgba;
    spng_ctx* context = spng_ctx_new(0);
    std::size_t size = 0;
    if (png != nullptr && context != nullptr && spng_set_png_buffer(context, png, overlayImageLength) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        rgba.resize(size);
        // A failed decode clears the sized buffer, so callers get empty rather than partial
        // pixels.
        if (spng_decode_image(context, rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0)
            rgba.clear();
    }
    spng_ctx_free(context);
    std::free(png);
    return rgba;
}
