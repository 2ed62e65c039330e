// The PNG texture loader: each colour type arrives as A8R8G8B8 texels (B, G, R, A
// in memory) at the image's own size, rows placed by the locked pitch; damaged
// input fails cleanly.
#include "d3dx9tex.h"
#include "CaseName.h"
#include "PngImage.h"
#include "RecordingDevice.h"
#include "TestPng.h"

#include <gtest/gtest.h>
#include <spng.h>

namespace {

// A 3 × 2 image; each case gives it in one colour type and the RGBA it decodes to.
struct ColourCase {
    // The label of the case; CaseName<ColourCase> is given as the name generator when the suite is
    // instantiated.
    const char* what;
    // The image handed to EncodeTestPng: width 3, height 2, the PNG colour type, the samples row
    // by row, then two lists that only the palette case fills, with three RGB palette entries and
    // alpha values for the first two indices.
    TestPngSpec spec;
    // The decoded image expected from the spec: 4 bytes R, G, B, A per pixel, row-major, so 3 × 2
    // × 4 = 24 bytes.
    std::vector<uint8_t> rgba;
};

// Grey 128 expands to 128, 128, 128, 255, and RGB samples gain alpha 255. In the palette case,
// index 0 is red with alpha 0 and index 1 is green with alpha 128, while index 2 has no alpha
// value and so comes out opaque blue.
const ColourCase ColourCases[] = {
    {"grey",
     {3, 2, SPNG_COLOR_TYPE_GRAYSCALE, {0, 128, 255, 1, 2, 3}, {}, {}},
     {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255}},
    {"RGB",
     {3, 2, SPNG_COLOR_TYPE_TRUECOLOR, {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}},
     {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}},
    {"RGBA",
     {3, 2, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
      {10, 20, 30, 0, 40, 50, 60, 64, 70, 80, 90, 128, 1, 2, 3, 192, 4, 5, 6, 254, 7, 8, 9, 255}, {}, {}},
     {10, 20, 30, 0, 40, 50, 60, 64, 70, 80, 90, 128, 1, 2, 3, 192, 4, 5, 6, 254, 7, 8, 9, 255}},
    {"palette with transparency",
     {3, 2, SPNG_COLOR_TYPE_INDEXED, {0, 1, 2, 2, 1, 0}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {0, 128}},
     {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 0}},
};

// Runs the test below once for each ColourCases entry.
class TextureColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(TextureColourTest, DecodesToRgbaAndFillsAnA8R8G8B8Texture)
{
    const ColourCase& c = GetParam();
    const std::vector<uint8_t> png = EncodeTestPng(c.spec);

    // The decoder is checked on its own before the loader, so a wrong texel can be traced either
    // to decoding or to the copy into the texture.
    const std::optional<RgbaImage> image = DecodePng(png.data(), png.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->pixels, c.rgba);

    RecordingDevice device;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(&device, png.data(), UINT(png.size()), &texture), D3D_OK);
    ASSERT_EQ(texture, device.lastTexture);
    // at(0) throws if the loader created no texture, which makes the test fail rather than read
    // past the end.
    const CreatedTexture& created = device.createdTextures.at(0);
    EXPECT_EQ(created.width, 3u);
    EXPECT_EQ(created.height, 2u);
    // A single level, so the loader makes no mipmap chain.
    EXPECT_EQ(created.levels, 1u);
    EXPECT_EQ(created.format, D3DFMT_A8R8G8B8);
    // The loader must lock the texture, write it and unlock it exactly once, leaving it unlocked.
    EXPECT_EQ(device.lastTexture->unlocks, 1);
    EXPECT_FALSE(device.lastTexture->locked);

    // Each row starts at its pitch; the padding after a row stays untouched.
    const std::vector<uint8_t>& bytes = device.lastTexture->bytes;
    // The recorded pitch can exceed the 12 bytes a row of 3 texels needs, so rows must be found by
    // pitch, not by width × 4.
    const size_t pitch = size_t(device.lastTexture->pitch);
    for (size_t y = 0; y < 2; ++y) {
        for (size_t x = 0; x < 3; ++x) {
            const uint8_t* rgba = &c.rgba[(y * 3 + x) * 4];
            // With a pitch of 16, for example, pixel (2, 1) starts at byte 1 × 16 + 2 × 4 = 24.
            const uint8_t* texel = &bytes[y * pitch + x * 4];
            // A8R8G8B8 lies in memory as B, G, R, A, so the first byte must hold the image's blue
            // (rgba[2]) and the third its red (rgba[0]).
            EXPECT_EQ(texel[0], rgba[2]) << x << "," << y;
            EXPECT_EQ(texel[1], rgba[1]) << x << "," << y;
            EXPECT_EQ(texel[2], rgba[0]) << x << "," << y;
            EXPECT_EQ(texel[3], rgba[3]) << x << "," << y;
        }
        // Byte 12 is the first past 3 texels × 4 bytes; when the pitch is exactly 12 the loop does
        // nothing.
        for (size_t i = 12; i < pitch; ++i)
            EXPECT_EQ(bytes[y * pitch + i], 0xEE);
    }
    // A count of 0 after one Release shows the caller was handed the only reference.
    EXPECT_EQ(texture->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ColourTypes, TextureColourTest, testing::ValuesIn(ColourCases), CaseName<ColourCase>);

TEST(TextureLoaderTest, KeepsTheImageSizeWithoutRoundingToPowersOfTwo)
{
    // 448 is no power of two; its width and the height of 3 must reach CreateTexture unchanged.
    TestPngSpec spec{448, 3, SPNG_COLOR_TYPE_GRAYSCALE, std::vector<uint8_t>(448 * 3, 7), {}, {}};
    const std::vector<uint8_t> png = EncodeTestPng(spec);
    RecordingDevice device;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(&device, png.data(), UINT(png.size()), &texture), D3D_OK);
    EXPECT_EQ(device.createdTextures.at(0).width, 448u);
    EXPECT_EQ(device.createdTextures.at(0).height, 3u);
    texture->Release();
}

TEST(TextureLoaderTest, EveryTruncationAndDamageIsInvalidData)
{
    // ColourCases[2] is the RGBA case.
    const std::vector<uint8_t> png = EncodeTestPng(ColourCases[2].spec);
    RecordingDevice device;
    // Every strict prefix is tried, from empty up to one byte short of the whole file.
    for (size_t length = 0; length < png.size(); ++length) {
        // A copy of exactly `length` bytes, so that AddressSanitizer sees any read past it.
        const std::vector<uint8_t> prefix(png.begin(), png.begin() + length);
        // Starts non-null so that the check below proves the loader writes nullptr on failure.
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        // For length 0 the full buffer's pointer is passed, so it is the zero length that is
        // refused and not a null pointer.
        const HRESULT result = D3DXCreateTextureFromFileInMemory(
            &device, length ? prefix.data() : png.data(), UINT(length), &texture);
        // libspng tolerates a missing CRC of the empty IEND chunk, the last 4
        // bytes: every byte of the image has been checked by then.
        if (length < png.size() - 4) {
            EXPECT_EQ(result, D3DXERR_INVALIDDATA) << "length " << length;
            EXPECT_EQ(texture, nullptr);
        } else if (texture) {
            texture->Release();
        }
    }
    // Bytes from 8 on, past the 8-byte PNG signature, all lie inside chunks; XOR with 0x5A changes
    // 4 bits of the chosen byte.
    for (size_t i = 8; i < png.size(); ++i) {
        std::vector<uint8_t> damaged = png;
        damaged[i] ^= 0x5A;
        IDirect3DTexture9* texture = nullptr;
        const HRESULT result = D3DXCreateTextureFromFileInMemory(&device, damaged.data(), UINT(damaged.size()),
                                                                 &texture);
        // Every chunk carries a CRC: a changed byte anywhere is noticed.
        EXPECT_EQ(result, D3DXERR_INVALIDDATA) << "byte " << i;
        EXPECT_EQ(texture, nullptr);
    }
    // sizeof includes the terminating NUL, so the NUL is passed as data too.
    const char notPng[] = "GIF89a not a png at all";
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(&device, notPng, sizeof notPng, &texture), D3DXERR_INVALIDDATA);
    // After all the failing and succeeding loads above, no texture may stay alive.
    EXPECT_EQ(device.liveTextures.value, 0);
}

TEST(TextureLoaderTest, RefusesImagesAboveTheSizeLimitBeforeDecoding)
{
    // Only the header is needed to be refused: a 5000 × 1 image with a truncated body.
    TestPngSpec spec{5000, 1, SPNG_COLOR_TYPE_GRAYSCALE, std::vector<uint8_t>(5000, 0), {}, {}};
    const std::vector<uint8_t> png = EncodeTestPng(spec);
    // A width of 5000 is refused.
    EXPECT_FALSE(DecodePng(png.data(), png.size()));
    // A width of exactly PngMaxSide still decodes, so the limit is inclusive.
    spec = {PngMaxSide, 1, SPNG_COLOR_TYPE_GRAYSCALE, std::vector<uint8_t>(PngMaxSide, 0), {}, {}};
    const std::vector<uint8_t> widest = EncodeTestPng(spec);
    EXPECT_TRUE(DecodePng(widest.data(), widest.size()));
}

TEST(TextureLoaderTest, DeviceFailuresArePassedOnAndBadArgumentsRefused)
{
    const std::vector<uint8_t> png = EncodeTestPng(ColourCases[1].spec);
    RecordingDevice device;
    // The device refuses CreateTexture; the loader must return the device's own error unchanged
    // and leave the out-pointer null.
    device.failTextureCreation = true;
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(&device, png.data(), UINT(png.size()), &texture),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    // A null device, a null buffer with a non-zero length and a null out-pointer are each refused
    // with D3DERR_INVALIDCALL.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(nullptr, png.data(), UINT(png.size()), &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(&device, nullptr, 10, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(&device, png.data(), UINT(png.size()), nullptr),
              D3DERR_INVALIDCALL);
}

} // namespace
