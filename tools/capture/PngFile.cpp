// PNG encoding with libspng, written through the atomic file writer.
#include "PngFile.h"

#include <spng.h>

#include <cstdlib>
#include <memory>

#include "AtomicFile.h"

namespace {

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// zlib's level 3 rather than the default 6: on 100 frames of the flowing demo the
// images came out about 10 % larger but took about 40 % less time to encode,
// which matters at one image a frame.
constexpr int CompressionLevel = 3;

}  // namespace

bool EncodePng(const BackBufferImage& image, std::vector<unsigned char>& png, std::string& error)
{
    std::vector<unsigned char> rgb(image.pixels.size() * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint32_t pixel = image.pixels[i];
        rgb[3 * i + 0] = static_cast<unsigned char>(pixel >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(pixel);
    }

    const std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (context == nullptr) {
        error = "cannot encode PNG: out of memory";
        return false;
    }
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(image.width);
    header.height = static_cast<std::uint32_t>(image.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    int result = spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    if (result == 0)
        result = spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, CompressionLevel);
    if (result == 0)
        result = spng_set_ihdr(context.get(), &header);
    if (result == 0)
        result = spng_encode_image(context.get(), rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    void* buffer = result == 0 ? spng_get_png_buffer(context.get(), &size, &result) : nullptr;
    if (buffer == nullptr) {
        error = std::string("cannot encode PNG: ") + spng_strerror(result);
        return false;
    }
    const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
    png.assign(bytes, bytes + size);
    std::free(buffer);  // spng_get_png_buffer hands the buffer over to the caller
    return true;
}

bool WritePngFile(const std::string& path, const BackBufferImage& image, std::string& error)
{
    std::vector<unsigned char> png;
    if (!EncodePng(image, png, error))
        return false;
    return WriteFileAtomically(
        path, [&](std::FILE* stream) { std::fwrite(png.data(), 1, png.size(), stream); }, error);
}
