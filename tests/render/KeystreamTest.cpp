// Tests of the SFMT19937 keystream against the published reference output, and
// of DecipherResource built on it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DecipherResource.h"
#include "Keystream.h"

// An allocation far beyond memory must come back null under AddressSanitizer
// too, as it does from the C library, instead of ending the test.
extern "C" const char* __asan_default_options()
{
    // allocator_may_return_null makes AddressSanitizer's allocator return null on failure instead
    // of aborting. AllocationFailureGivesNull depends on this.
    return "allocator_may_return_null=1";
}

namespace {

// The seed used by the published reference output.
constexpr std::uint32_t ReferenceSeed = 1234;

// 32-bit outputs of the reference generator after init_gen_rand(1234), from the
// SFMT distribution's SFMT.19937.out.txt: output number, value.
struct ReferenceWord {
    int number;
    std::uint32_t value;
};

// Only sample rows are kept. The rows from 618 to 629 straddle the point where the 624-word state
// is regenerated.
constexpr ReferenceWord ReferenceOutput[] = {
    {  0, 3440181298u},
    {  1, 1564997079u},
    {  2, 1510669302u},
    {  3, 2930277156u},
    {  4, 1452439940u},
    {  5, 3796268453u},
    {  6,  423124208u},
    {  7, 2143818589u},
    {  8, 3827219408u},
    {  9, 2987036003u},
    {618, 1564977624u},
    {619, 3835077093u},
    {620,  727244906u},
    {621, 4255738067u},
    {622, 1214133513u},
    {623, 2570786021u},  // the last word of the first regeneration
    {624, 3899704621u},  // the first word of the second
    {625, 1633861986u},
    {626, 1636979509u},
    {627, 1438500431u},
    {628,   58463278u},
    {629, 2823485629u},
    {996, 3057240914u},
    {997, 1662679783u},
    {998,  461224431u},
    {999, 1168395933u},
};

// 1000 outputs reach past the second regeneration, so the sample rows above are all covered.
constexpr int ReferenceLength = 1000;

// The SFMT19937 parity vector. Period certification requires an odd number of set bits in the AND
// of these words with the first four state words.
constexpr std::uint32_t Parity[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

// DecipherResource's buffer is released with std::free, so Buffer must not use delete.
struct FreeBuffer {
    void operator()(unsigned char* buffer) const { std::free(buffer); }
};
using Buffer = std::unique_ptr<unsigned char, FreeBuffer>;

Buffer Decipher(const std::vector<unsigned char>& bytes, std::uint32_t seed)
{
    return Buffer(DecipherResource(bytes.data(), bytes.size(), seed));
}

// Copies the first length bytes. The caller must pass no more than the buffer holds.
std::vector<unsigned char> Bytes(const Buffer& buffer, std::size_t length)
{
    return {buffer.get(), buffer.get() + length};
}

}  // namespace

TEST(KeystreamTest, OutputMatchesTheReferenceGenerator)
{
    Keystream generator;
    generator.Seed(ReferenceSeed);
    // Seeding leaves index at StateWords, past the last state word, so the first NextWord starts
    // from a freshly generated block, as the reference does.
    EXPECT_EQ(generator.index, Keystream::StateWords);
    std::vector<std::uint32_t> output;
    for (int i = 0; i < ReferenceLength; ++i)
        output.push_back(generator.NextWord());
    for (const ReferenceWord& word : ReferenceOutput)
        EXPECT_EQ(output[static_cast<std::size_t>(word.number)], word.value) << "output " << word.number;
}

TEST(KeystreamTest, SeedingCertifiesThePeriodByFlippingBit0OfTheFirstWord)
{
    int flipped = 0;
    // Only bit 0 of the first word may change. The seed is stored there, and certification flips
    // that one bit when the parity comes out even.
    for (std::uint32_t seed = 0; seed < 64; ++seed) {
        Keystream generator;
        generator.Seed(seed);
        std::uint32_t inner = 0;
        for (int i = 0; i < 4; ++i)
            inner ^= generator.state[i] & Parity[i];
        EXPECT_EQ(std::popcount(inner) % 2, 1) << "seed " << seed;
        EXPECT_EQ(generator.state[0] & ~1u, seed & ~1u);
        // A nonzero flipped means certification changed that seed's first word.
        flipped += generator.state[0] != seed;
    }
    EXPECT_GT(flipped, 0) << "some of the seeds need the flip";
    EXPECT_LT(flipped, 64) << "and some do not";
}

TEST(DecipherResourceTest, EachByteTakesTheLowByteOfOneOutputWord)
{
    // Zeros pass the keystream through unchanged. For example, byte 0 is 3440181298 & 0xFF, which
    // is 50.
    const std::vector<unsigned char> zeros(ReferenceLength, 0);
    const Buffer plain = Decipher(zeros, ReferenceSeed);
    ASSERT_NE(plain, nullptr);
    for (const ReferenceWord& word : ReferenceOutput)
        EXPECT_EQ(plain.get()[word.number], word.value & 0xFFu) << "byte " << word.number;
}

TEST(DecipherResourceTest, DecipheringTwiceGivesTheInputBack)
{
    // The fill pattern varies from byte to byte, so a transform that left some bytes alone would
    // still show.
    std::vector<unsigned char> file(10656);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<unsigned char>(i * 7 + i / 256);
    const Buffer enciphered = Decipher(file, resourceSeed);
    ASSERT_NE(enciphered, nullptr);
    // Checks that the first pass really changed the data, so the round trip below proves
    // something.
    EXPECT_NE(Bytes(enciphered, file.size()), file);
    const Buffer plain = Decipher(Bytes(enciphered, file.size()), resourceSeed);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Bytes(plain, file.size()), file);
}

TEST(DecipherResourceTest, ResultDependsOnlyOnTheStoredBytes)
{
    const std::vector<unsigned char> overlay(18299, 0x5A);
    const std::vector<unsigned char> effect(10656, 0xA5);
    const Buffer alone = Decipher(overlay, resourceSeed);
    const Buffer effectBefore = Decipher(effect, resourceSeed);
    // Advancing the shared keystream between calls must not change the next result, because each
    // call starts again from the seed.
    keystream.NextWord();
    const Buffer afterEffect = Decipher(overlay, resourceSeed);
    ASSERT_NE(alone, nullptr);
    ASSERT_NE(afterEffect, nullptr);
    EXPECT_EQ(Bytes(afterEffect, overlay.size()), Bytes(alone, overlay.size()));
}

TEST(DecipherResourceTest, BufferIsAlignedTo16BytesAlsoWhenEmpty)
{
    // The lengths include 0, and even an empty result must be a non-null, aligned buffer.
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{18299}}) {
        const Buffer plain = Decipher(std::vector<unsigned char>(length, 1), resourceSeed);
        ASSERT_NE(plain, nullptr) << length;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plain.get()) % 16, 0u) << length;
    }
}

TEST(DecipherResourceTest, AllocationFailureGivesNull)
{
    const unsigned char stored[1] = {};
    // stored holds one byte, so these calls rely on the allocation failing before any byte past it
    // is read.
    for (std::size_t length : {SIZE_MAX / 2, SIZE_MAX - 8, SIZE_MAX})
        EXPECT_EQ(DecipherResource(stored, length), nullptr) << length;
}
