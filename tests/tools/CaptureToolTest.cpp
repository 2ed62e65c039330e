// Tests of tankflow-capture as a child process: its images against the demo's own
// back buffer read in the test's process, a key's wall in the frame it names, a
// drag's turn, the same images from the same command, the Xvfb fallback, the
// video through ffmpeg, the watch's lines, and every failure as one line with
// exit code 2 and no file left behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "CaptureProcess.h"
#include "DragScript.h"
#include "KeyScript.h"
#include "OrbitCamera.h"
#include "PngImage.h"
#include "RunningProgram.h"
#include "ScratchFolder.h"

namespace {

constexpr std::uint32_t TankLine = 0xff90e0ff;  // the tank's edges, opaque
constexpr std::uint32_t WallLine = 0xff90ffe0;  // a wall's edges, opaque
constexpr int Width = 640;
constexpr int Height = 480;

// A capture's image as the tests read it: opaque A8R8G8B8, top row first.
std::optional<Picture> ReadImage(const std::string& path)
{
    const std::string bytes = FileBytes(path);
    const std::optional<RgbaImage> image = DecodePng(bytes.data(), bytes.size());
    if (!image)
        return std::nullopt;
    Picture picture;
    picture.width = static_cast<int>(image->width);
    picture.height = static_cast<int>(image->height);
    for (std::size_t i = 0; i < image->pixels.size(); i += 4)
        picture.pixels.push_back(0xFF000000u | std::uint32_t{image->pixels[i]} << 16 |
                                 std::uint32_t{image->pixels[i + 1]} << 8 | image->pixels[i + 2]);
    return picture;
}

std::string FrameName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return name;
}

// The frames of a capture into a folder, read back; fails the test when one is missing.
std::vector<Picture> ReadFrames(const std::string& folder, int count)
{
    std::vector<Picture> frames;
    for (int frame = 0; frame < count; ++frame) {
        const std::optional<Picture> picture = ReadImage(folder + "/" + FrameName(frame));
        EXPECT_TRUE(picture.has_value()) << folder << "/" << FrameName(frame);
        if (!picture)
            return {};
        EXPECT_EQ(picture->width, Width);
        EXPECT_EQ(picture->height, Height);
        frames.push_back(*picture);
    }
    return frames;
}

// Pixels that differ in colour between two pictures of one size.
int DifferingPixels(const Picture& a, const Picture& b)
{
    int differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        differing += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF) ? 1 : 0;
    return differing;
}

// Where two pictures show the tank's edges differently.
std::size_t TankPixelsMoved(const Picture& a, const Picture& b)
{
    std::size_t moved = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        moved += (a.pixels[i] == TankLine) != (b.pixels[i] == TankLine) ? 1 : 0;
    return moved;
}

// A one-line failure of the tool.
void ExpectOneLineFailure(const CaptureResult& result, const std::string& part)
{
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_TRUE(result.err.starts_with("tankflow-capture: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(part), std::string::npos) << result.err;
}

// Eight frames with no input, captured on first use for the tests that compare
// with them (each test runs in a process of its own under CTest).
class CaptureToolTest : public ::testing::Test {
protected:
    static constexpr int BaselineFrames = 8;

    static const std::vector<Picture>& Baseline()
    {
        static const std::vector<Picture> frames = [] {
            ScratchFolder folder;
            const CaptureResult result =
                RunCapture({"--frames", "8", "--out", folder / "frames"}, folder.path);
            EXPECT_EQ(result.exitCode, 0) << result.err;
            return ReadFrames(folder / "frames", BaselineFrames);
        }();
        return frames;
    }

    ScratchFolder scratch;
};

TEST_F(CaptureToolTest, SameCommandGivesTheSameImagesAndAKeyShowsItsWallInTheFrameItNames)
{
    ASSERT_EQ(Baseline().size(), 8u);
    for (const char* folder : {"first", "second"}) {
        const CaptureResult result =
            RunCapture({"--frames", "5", "--keys", "C@3", "--out", scratch / folder}, scratch.path);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");  // no progress line off a terminal
    }
    for (int frame = 0; frame < 5; ++frame) {
        const std::string first = FileBytes(scratch / "first/" + FrameName(frame));
        ASSERT_FALSE(first.empty()) << frame;
        EXPECT_EQ(first, FileBytes(scratch / "second/" + FrameName(frame))) << frame;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch / "first"), {}), 5);

    const std::vector<Picture> keyed = ReadFrames(scratch / "first", 5);
    ASSERT_EQ(keyed.size(), 5u);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(CountExactly(keyed[frame], WallLine), 0) << frame;
        EXPECT_EQ(DifferingPixels(keyed[frame], Baseline()[frame]), 0) << frame;
    }
    // In frame 3, and only from there on, the horizontal wall's outline and its
    // light-adding panel.
    for (int frame = 3; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_GT(CountExactly(keyed[frame], WallLine), 200);
        int lit = 0;
        for (std::size_t i = 0; i < keyed[frame].pixels.size(); ++i) {
            const std::uint32_t a = Baseline()[frame].pixels[i], b = keyed[frame].pixels[i];
            const int dr = static_cast<int>((b >> 16) & 0xFF) - static_cast<int>((a >> 16) & 0xFF);
            const int dg = static_cast<int>((b >> 8) & 0xFF) - static_cast<int>((a >> 8) & 0xFF);
            lit += dr >= 0 && dg >= 20 ? 1 : 0;
        }
        EXPECT_GT(lit, 3000);
    }
}

TEST_F(CaptureToolTest, DragTurnsTheViewFromItsFrameOn)
{
    ASSERT_EQ(Baseline().size(), 8u);
    const CaptureResult result =
        RunCapture({"--frames", "8", "--drag", "2:0:150", "--every", "3", "--out", scratch / "frames"}, scratch.path);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Every third frame only.
    EXPECT_EQ(scratch.Entries(), (std::set<std::string>{"frames"}));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch / "frames"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{FrameName(0), FrameName(3), FrameName(6)}));

    const std::optional<Picture> before = ReadImage(scratch / "frames/" + FrameName(0));
    const std::optional<Picture> during = ReadImage(scratch / "frames/" + FrameName(3));
    const std::optional<Picture> after = ReadImage(scratch / "frames/" + FrameName(6));
    ASSERT_TRUE(before && during && after);
    EXPECT_EQ(DifferingPixels(*before, Baseline()[0]), 0);
    // Dragged down: the view tilts further with every frame of the drag.
    EXPECT_GT(TankPixelsMoved(*during, Baseline()[3]), 300u);
    EXPECT_GT(TankPixelsMoved(*after, Baseline()[6]), TankPixelsMoved(*during, Baseline()[3]));
}

TEST_F(CaptureToolTest, LastFrameToAFileAndTheSameImagesOnXvfbWhenOffscreenGivesNoContext)
{
    ASSERT_EQ(Baseline().size(), 8u);
    // SDL's offscreen driver without EGL: the tool starts Xvfb and draws there.
    const std::vector<std::string> noEgl = {"SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1"};
    const CaptureResult result = RunCapture({"--frames", "8", "--out", scratch / "last.png"}, scratch.path, noEgl);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(scratch.Entries(), (std::set<std::string>{"last.png"}));
    const std::optional<Picture> last = ReadImage(scratch / "last.png");
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(DifferingPixels(*last, Baseline()[7]), 0);

    // Without Xvfb on PATH as well, nothing can draw.
    const std::vector<std::string> neither = {noEgl[0], "PATH=" + scratch.path};
    ExpectOneLineFailure(RunCapture({"--frames", "1", "--out", scratch / "none.png"}, scratch.path, neither),
                         "Xvfb is not installed");
    EXPECT_EQ(scratch.Entries(), (std::set<std::string>{"last.png"}));
}

TEST_F(CaptureToolTest, VideoGoesThroughFfmpegOrFailsWithTheImagesWritten)
{
    // No ffmpeg on PATH: one line, exit 2, the image written all the same.
    const CaptureResult without = RunCapture({"--frames", "2", "--out", scratch / "a.png", "--video", scratch / "a.mp4"},
                                             scratch.path, {"PATH=" + scratch.path});
    ExpectOneLineFailure(without, "ffmpeg is not installed");
    EXPECT_EQ(scratch.Entries(), (std::set<std::string>{"a.png"}));

    // A stand-in ffmpeg that keeps its arguments and the raw frames it is sent.
    std::filesystem::create_directory(scratch / "bin");
    {
        std::FILE* script = std::fopen((scratch / "bin/ffmpeg").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs("#!/bin/sh\n"
                   "echo \"$@\" > \"$(dirname \"$0\")/arguments\"\n"
                   "for last; do :; done\n"
                   "exec cat > \"$last\"\n",
                   script);
        std::fclose(script);
        chmod((scratch / "bin/ffmpeg").c_str(), 0755);
    }
    const CaptureResult with =
        RunCapture({"--frames", "5", "--every", "2", "--out", scratch / "frames", "--video", scratch / "v.webm"},
                   scratch.path, {"PATH=" + scratch / "bin" + ":/usr/bin:/bin"});
    ASSERT_EQ(with.exitCode, 0) << with.err;
    EXPECT_EQ(scratch.Entries(), (std::set<std::string>{"a.png", "bin", "frames", "v.webm"}));
    // Frames 0, 2 and 4 as raw BGRA, at 60 / 2 frames a second.
    const std::string video = FileBytes(scratch / "v.webm");
    ASSERT_EQ(video.size(), 3u * Width * Height * 4);
    const std::string arguments = FileBytes(scratch / "bin/arguments");
    EXPECT_NE(arguments.find("-f rawvideo -pix_fmt bgra -s 640x480 -framerate 60/2 -i pipe:0"), std::string::npos)
        << arguments;
    EXPECT_NE(arguments.find("-f webm"), std::string::npos) << arguments;
    const std::optional<Picture> frame4 = ReadImage(scratch / "frames/" + FrameName(4));
    ASSERT_TRUE(frame4.has_value());
    const unsigned char* last = reinterpret_cast<const unsigned char*>(video.data()) + 2u * Width * Height * 4;
    int differing = 0;
    for (std::size_t i = 0; i < frame4->pixels.size(); ++i) {
        const std::uint32_t raw = last[4 * i] | last[4 * i + 1] << 8 | last[4 * i + 2] << 16;
        differing += raw != (frame4->pixels[i] & 0xFFFFFF) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);

    // An ffmpeg that fails: one line, no video, no temporary file.
    {
        std::FILE* script = std::fopen((scratch / "bin/ffmpeg").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs("#!/bin/sh\nexit 1\n", script);
        std::fclose(script);
    }
    ExpectOneLineFailure(RunCapture({"--frames", "2", "--out", scratch / "b.png", "--video", scratch / "b.mp4"},
                                    scratch.path, {"PATH=" + scratch / "bin" + ":/usr/bin:/bin"}),
                         "b.mp4");
    EXPECT_FALSE(std::filesystem::exists(scratch / "b.mp4"));
    for (const std::string& name : scratch.Entries())
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

TEST_F(CaptureToolTest, WatchPrintsMemoryAndSpeedEveryKFramesAndAtTheLast)
{
    // Inflow from frame 4 on: the flow is at rest before it and moves after it.
    const CaptureResult result =
        RunCapture({"--frames", "8", "--watch", "3", "--keys", "X@4", "--out", scratch / "a.png"}, scratch.path);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(scratch.Entries(), (std::set<std::string>{"a.png"}));

    const std::regex line(R"(frame (\d+) VmRSS (\d+) kB RssAnon (\d+) kB speed (\d+\.\d{4})\n)");
    std::vector<int> frames;
    std::vector<double> speeds;
    std::ptrdiff_t read = 0;  // standard output is these lines and nothing else
    for (std::sregex_iterator match(result.out.begin(), result.out.end(), line), end; match != end; ++match) {
        SCOPED_TRACE(match->str());
        EXPECT_EQ(match->position(), read) << result.out;
        read = match->position() + match->length();
        frames.push_back(std::stoi((*match)[1]));
        const long total = std::stol((*match)[2]), anonymous = std::stol((*match)[3]);
        EXPECT_GT(anonymous, 10'000);  // the lattice and the tracers alone take megabytes
        EXPECT_LT(anonymous, total);
        speeds.push_back(std::stod((*match)[4]));
    }
    EXPECT_EQ(read, static_cast<std::ptrdiff_t>(result.out.size())) << result.out;
    // Every third frame from 0, and the last.
    EXPECT_EQ(frames, (std::vector<int>{0, 3, 6, 7})) << result.out;
    ASSERT_EQ(speeds.size(), 4u);
    EXPECT_EQ(speeds[0], 0.0);
    EXPECT_EQ(speeds[1], 0.0);
    EXPECT_GT(speeds[2], 0.1);
    EXPECT_LT(speeds[2], 1.0);
    EXPECT_GT(speeds[3], 0.1);
}

struct FailureCase {
    std::vector<std::string> arguments;  // "@" stands for the scratch folder
    const char* message;
};

// --help and --version answer before any display or output is looked for.
TEST(CaptureCommandLineTest, HelpAndVersionExitWithZero)
{
    ScratchFolder scratch;
    const CaptureResult help = RunCapture({"--help"}, scratch.path);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_TRUE(help.out.starts_with("usage: tankflow-capture")) << help.out;
    const CaptureResult version = RunCapture({"--version"}, scratch.path);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out, "tankflow-capture " TANKFLOW_PROJECT_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(CaptureToolTest, FaultsAreOneLineWithExitCodeTwoAndNoFileLeft)
{
    std::filesystem::create_directory(scratch / "taken.png");
    std::fclose(std::fopen((scratch / "plain").c_str(), "w"));
    const FailureCase cases[] = {
        // One fault of the parser's (CaptureOptionsTest has them all), then files.
        {{"--frames", "x", "--out", "@/a.png"},     "--frames takes a whole number"},
        {{"--out", "@/missing/a.png"},              "cannot write \"@/missing/a.png\""},
        {{"--out", "@/taken.png"},                  "cannot write \"@/taken.png\": Is a directory"},
        {{"--out", "@/plain"},                      "\"@/plain\" is not a folder"},
        {{"--out", "@/missing/deeper"},             "cannot make the folder \"@/missing/deeper\""},
        {{"--out", "@/a.png", "--video", "@/missing/a.mp4"}, "cannot write \"@/missing/a.mp4\""},
    };
    for (const FailureCase& c : cases) {
        std::vector<std::string> arguments;
        for (std::string argument : c.arguments) {
            if (argument.starts_with("@"))
                argument = scratch.path + argument.substr(1);
            arguments.push_back(argument);
        }
        std::string message = c.message;
        if (const std::size_t at = message.find('@'); at != std::string::npos)
            message = message.substr(0, at) + scratch.path + message.substr(at + 1);
        SCOPED_TRACE(message);
        ExpectOneLineFailure(RunCapture(arguments, scratch.path), message);
        EXPECT_EQ(scratch.Entries(), (std::set<std::string>{"plain", "taken.png"}));
    }
}

// The tool in a folder of its own, beside a d3d9 module or none, as a user's copy.
TEST_F(CaptureToolTest, ARendererThatDoesNotComeUpIsOneLineWithTheProgramsMessage)
{
    struct ModuleCase {
        const char* module;  // null: none
        const char* message;
    };
    const ModuleCase cases[] = {
        {nullptr,             "Render初期化エラー"},
        {TANKFLOW_VS11_D3D9,  "ShaderModel 2.0"},
    };
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.message);
        ScratchFolder folder;
        std::filesystem::copy_file(TANKFLOW_CAPTURE_PATH, folder / "tankflow-capture");
        if (c.module != nullptr)
            std::filesystem::copy_file(c.module, folder / "d3d9.so");
        const CaptureResult result = RunCapture({"--frames", "2", "--out", folder / "a.png"}, folder.path, {},
                                                folder / "tankflow-capture");
        ExpectOneLineFailure(result, "the demo did not start: ");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "a.png"));
    }
}

// The demo run in the test's own process with the same input, given as the
// program's own tests give it: the key-state table and the window procedure.
class CaptureMatchesDemoTest : public RunningProgram {};

TEST_F(CaptureMatchesDemoTest, ImagesEqualTheDemosBackBufferForTheSameFramesAndInput)
{
    constexpr int Frames = 12;
    const char* keyText = "X@0,C@2,C@3,B@5,V@9";
    const char* dragText = "4:-35:22";
    ScratchFolder scratch;
    const CaptureResult result =
        RunCapture({"--frames", "12", "--keys", keyText, "--drag", dragText, "--out", scratch / "frames"},
                   scratch.path);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<Picture> captured = ReadFrames(scratch / "frames", Frames);
    ASSERT_EQ(captured.size(), static_cast<std::size_t>(Frames));

    KeyScript keys;
    DragScript drags;
    std::string error;
    ASSERT_TRUE(keys.Parse(keyText, Frames, error)) << error;
    ASSERT_TRUE(drags.Parse(dragText, Frames, error)) << error;
    const Drag& drag = drags.Drags().front();
    const auto at = [](int x, int y) { return static_cast<LPARAM>((y << 16) | x); };
    for (int frame = 0; frame < Frames; ++frame) {
        keys.PressKeysOf(frame);
        const int step = frame - drag.frame;
        if (step == 0)
            WindowProc(window, WM_LBUTTONDOWN, MK_LBUTTON, at(drag.XAfter(0), drag.YAfter(0)));
        if (step >= 0 && step < drag.Steps())
            WindowProc(window, WM_MOUSEMOVE, MK_LBUTTON, at(drag.XAfter(step + 1), drag.YAfter(step + 1)));
        if (step == drag.Steps())
            WindowProc(window, WM_LBUTTONUP, 0, at(drag.XAfter(step), drag.YAfter(step)));
        const Picture shown = Frame();
        ASSERT_EQ(shown.pixels.size(), captured[frame].pixels.size());
        EXPECT_EQ(DifferingPixels(shown, captured[frame]), 0) << "frame " << frame;
    }
    ReleaseFeatureKeys();
    // The input did act: walls, sphere and a turned view.
    EXPECT_GT(CountExactly(captured[Frames - 1], WallLine), 200);
    EXPECT_GT(orbitCamera.cameraPitch, 0.3f);
}

}  // namespace
