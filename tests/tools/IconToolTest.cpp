// Tests of tankflow-icon as a child process: the square it cuts and the box
// filter it shrinks with, on a striped fixture whose means are known, and its
// faults as one line with exit code 2 and no icon written.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "BackBufferImage.h"
#include "CaptureProcess.h"
#include "PngFile.h"
#include "PngImage.h"
#include "ScratchFolder.h"

namespace {

constexpr std::uint32_t White = 0xffffffff;
constexpr std::uint32_t Black = 0xff000000;
constexpr std::uint32_t Red = 0xffff0000;

// An 8 x 7 fixture: a red frame one pixel wide round a 6 x 6 square of
// one-pixel columns, white and black by turns from white, except the square's
// top-left pixel, which is black.
BackBufferImage StripedFixture()
{
    BackBufferImage image;
    image.width = 8;
    image.height = 7;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool inSquare = x >= 1 && x <= 6 && y >= 1;
            const bool white = (x - 1) % 2 == 0 && !(x == 1 && y == 1);
            image.pixels.push_back(!inSquare ? Red : white ? White : Black);
        }
    }
    return image;
}

CaptureResult RunIcon(const std::vector<std::string>& arguments, const ScratchFolder& folder)
{
    return RunCapture(arguments, folder.path, {}, TANKFLOW_ICON_PATH);
}

}  // namespace

// 6 source pixels to 4: each icon pixel covers one and a half, so each mean
// weighs one pixel whole and one by half. Any red would mean the cut is off by
// one; the black corner must darken the icon's top-left pixel only.
TEST(IconToolTest, CutsTheSquareAndAveragesTheAreaEachPixelCovers)
{
    ScratchFolder folder;
    std::string error;
    ASSERT_TRUE(WritePngFile(folder / "frame.png", StripedFixture(), error)) << error;

    const CaptureResult result = RunIcon({folder / "frame.png", "1", "1", "6", "4", folder / "icon.png"}, folder);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string bytes = FileBytes(folder / "icon.png");
    const std::optional<RgbaImage> icon = DecodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 4u);
    ASSERT_EQ(icon->height, 4u);
    // Columns [0, 1.5) and [1.5, 3) hold a white pixel whole and a black one by
    // half: 2/3 white; [3, 4.5) and [4.5, 6) the other way round: 1/3 white.
    const int expected[4] = {170, 170, 85, 85};
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            const std::uint8_t* pixel = &icon->pixels[(y * 4 + x) * 4];
            // The top-left icon pixel covers 1.5 x 1.5 source pixels, of which
            // the black corner is one: (170 * 2.25 - 255) / 2.25 = 56.67.
            const int want = x == 0 && y == 0 ? 57 : expected[x];
            EXPECT_EQ(pixel[0], want) << x << "," << y;
            EXPECT_EQ(pixel[1], want) << x << "," << y;
            EXPECT_EQ(pixel[2], want) << x << "," << y;
            EXPECT_EQ(pixel[3], 255) << x << "," << y;
        }
    }
}

TEST(IconToolTest, FaultsAreOneLineWithExitCodeTwoAndNoIcon)
{
    ScratchFolder folder;
    std::string error;
    ASSERT_TRUE(WritePngFile(folder / "frame.png", StripedFixture(), error)) << error;
    const std::string frame = folder / "frame.png", icon = folder / "icon.png";
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{frame, "1", "1", "6", "4"},                        "expected 6 arguments"},
        {{frame, "1", "1", "6", "7", icon},                  "1 <= SIZE <= SIDE"},
        {{frame, "-1", "1", "6", "4", icon},                 "whole numbers"},
        {{frame, "1", "1", "0", "1", icon},                  "1 <= SIZE <= SIDE"},
        {{frame, "3", "1", "6", "4", icon},                  "does not fit in the 8 x 7 image"},
        {{frame, "1", "2", "6", "4", icon},                  "does not fit in the 8 x 7 image"},
        {{folder / "missing.png", "0", "0", "1", "1", icon}, "cannot read"},
        {{frame, "1", "1", "6", "4", folder / "no/icon.png"}, "no/icon.png"},
    };
    for (const auto& c : cases) {
        const CaptureResult result = RunIcon(c.arguments, folder);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.starts_with("tankflow-icon: ")) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(FileBytes(icon).empty()) << c.message;
    }
}
