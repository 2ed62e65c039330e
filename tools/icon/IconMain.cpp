// tankflow-icon: a square cut from one of tankflow-capture's frames, scaled down
// to an icon's size, so that the menu's icon is the program's own picture and is
// made anew with it. Build tool only; not installed.
//   tankflow-icon SOURCE.png X Y SIDE SIZE OUT.png
// Exit codes: 0 done, 2 a bad argument or a file that cannot be read or written.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "BackBufferImage.h"
#include "PngFile.h"
#include "PngImage.h"
#include "WholeNumber.h"

namespace {

constexpr int ExitFailure = 2;
constexpr const char* Usage = "usage: tankflow-icon SOURCE.png X Y SIDE SIZE OUT.png";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "tankflow-icon: %s\n", message.c_str());
    return ExitFailure;
}

// Each output pixel is the mean of the source area it covers, partly covered
// source pixels weighted by the part: a box filter, which keeps the streaks'
// colours instead of picking single pixels out of them. Separable: rows first.
std::vector<float> Shrink(const std::vector<float>& source, int sourceSide, int side, int channels, bool alongRows)
{
    const double scale = static_cast<double>(sourceSide) / side;
    const int otherSide = alongRows ? sourceSide : side;
    std::vector<float> result(static_cast<std::size_t>(side) * otherSide * channels, 0.0f);
    for (int line = 0; line < otherSide; ++line) {
        for (int i = 0; i < side; ++i) {
            const double begin = i * scale, end = (i + 1) * scale;
            for (int s = static_cast<int>(begin); s < sourceSide && s < end; ++s) {
                const double weight = (std::min<double>(end, s + 1) - std::max<double>(begin, s)) / scale;
                const std::size_t from = alongRows ? (static_cast<std::size_t>(line) * sourceSide + s)
                                                   : (static_cast<std::size_t>(s) * otherSide + line);
                const std::size_t to = alongRows ? (static_cast<std::size_t>(line) * side + i)
                                                 : (static_cast<std::size_t>(i) * otherSide + line);
                for (int c = 0; c < channels; ++c)
                    result[to * channels + c] += static_cast<float>(weight) * source[from * channels + c];
            }
        }
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 7)
        return Fail(std::string("expected 6 arguments; ") + Usage);
    const std::string sourcePath = argv[1], outPath = argv[6];
    int x = 0, y = 0, side = 0, size = 0;
    if (!ParseWholeNumber(argv[2], x) || !ParseWholeNumber(argv[3], y) || !ParseWholeNumber(argv[4], side) ||
        !ParseWholeNumber(argv[5], size) || side < 1 || size < 1 || size > side)
        return Fail(std::string("X, Y, SIDE and SIZE are whole numbers, 1 <= SIZE <= SIDE; ") + Usage);

    std::ifstream file(sourcePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::optional<RgbaImage> image = DecodePng(bytes.data(), bytes.size());
    if (!image)
        return Fail("cannot read \"" + sourcePath + "\" as a PNG image");
    if (static_cast<long>(x) + side > image->width || static_cast<long>(y) + side > image->height)
        return Fail("the square " + std::to_string(side) + " at " + std::to_string(x) + "," + std::to_string(y) +
                    " does not fit in the " + std::to_string(image->width) + " x " +
                    std::to_string(image->height) + " image");

    constexpr int Channels = 3;  // the frames are opaque; the icon is too
    std::vector<float> square(static_cast<std::size_t>(side) * side * Channels);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            for (int c = 0; c < Channels; ++c)
                square[(static_cast<std::size_t>(row) * side + column) * Channels + c] =
                    image->pixels[((static_cast<std::size_t>(y) + row) * image->width + x + column) * 4 + c];
    const std::vector<float> icon =
        Shrink(Shrink(square, side, size, Channels, true), side, size, Channels, false);

    BackBufferImage out;
    out.width = out.height = size;
    for (std::size_t i = 0; i < icon.size(); i += Channels) {
        std::uint32_t pixel = 0xFF000000u;
        for (int c = 0; c < Channels; ++c)
            pixel |= static_cast<std::uint32_t>(icon[i + c] + 0.5f) << (16 - 8 * c);
        out.pixels.push_back(pixel);
    }
    std::string error;
    if (!WritePngFile(outPath, out, error))
        return Fail(error);
    return 0;
}
