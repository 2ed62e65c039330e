// The program as a user runs it: the real executable on the X display, driven by
// synthetic input (xdotool) and looked at through the X server (XGetImage), then
// closed through its close box's protocol message.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// GoogleTest before Xlib, whose macros (None, Bool, Status) would break it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ChildProcess.h"
#include "OverlayImage.h"

namespace {

constexpr char Title[] = "流体の対流シミュレーション tankflow";
constexpr std::uint32_t Background = 0x404040;
constexpr std::uint32_t TankLine = 0x90e0ff;
constexpr std::uint32_t WallLine = 0x90ffe0;
// Fewer tank-edge pixels than this changing between two pictures is a view at
// rest: the shown angles still creep towards their targets by fractions of a
// pixel, flipping an edge pixel here and there, while turning moves hundreds.
constexpr int StillEdges = 20;

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Xdotool(const std::string& arguments)
{
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "no X display";
        // Without leak checks in the sanitize build: after drawing, Mesa's software
        // driver leaks two small blocks when SDL closes the display, inside the
        // driver module it has just unloaded, where no suppression can name it.
        // The program's own releases are checked by the failure-path programs
        // and by the in-process tests, which run the same code under LeakSanitizer.
        const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
        process = StartProgram(TANKFLOW_PROGRAM, {"ASAN_OPTIONS=" + std::string(sanitizerOptions != nullptr
                                                                                    ? sanitizerOptions
                                                                                    : "") + ":detect_leaks=0"});
        ASSERT_GT(process, 0);
        for (int attempt = 0; attempt < 300 && window == 0; ++attempt) {
            Pause(100);
            window = FindWindow(DefaultRootWindow(display));
        }
        ASSERT_NE(window, 0u) << "the program's window did not appear";
        // Let the first frames reach the screen: the top left corner shows the background.
        for (int attempt = 0; attempt < 300 && Capture().empty(); ++attempt)
            Pause(100);
    }

    void TearDown() override
    {
        if (process > 0 && exitCode == -2)
            WaitForExit(process, std::chrono::seconds(0));  // kills what a failed test left running
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // A text or number property of a window; empty when it has none.
    std::string Property(Window candidate, const char* name, Atom wanted)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(display, candidate, XInternAtom(display, name, False), 0, 1024, False, wanted, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            // 32-bit items arrive as longs.
            const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
            value.assign(reinterpret_cast<char*>(data), count * itemSize);
        }
        if (data != nullptr)
            XFree(data);
        return value;
    }

    std::string Name(Window candidate)
    {
        return Property(candidate, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    }

    // The mapped window of our process (other tests may show windows of the same
    // name), anywhere below `parent`.
    Window FindWindow(Window parent)
    {
        Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, parent, &root, &parentOfParent, &children, &count) == 0)
            return 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes;
            const std::string pid = Property(children[i], "_NET_WM_PID", XA_CARDINAL);
            long owner = 0;
            if (pid.size() == sizeof owner)
                std::memcpy(&owner, pid.data(), sizeof owner);
            if (owner == process && XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable)
                found = children[i];
            else
                found = FindWindow(children[i]);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // The window's client area as RGB pixels, top row first; empty until the
    // program has drawn a frame into it.
    std::vector<std::uint32_t> Capture()
    {
        std::vector<std::uint32_t> pixels;
        XImage* image = XGetImage(display, window, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        pixels.resize(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                pixels[static_cast<std::size_t>(y) * 640 + x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        XDestroyImage(image);
        if (pixels[0] != Background)
            pixels.clear();
        return pixels;
    }

    // Pixels where one picture shows a tank edge and the other does not.
    static int MovedEdges(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
    {
        if (a.size() != b.size())
            return -1;
        int moved = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            moved += (a[i] == TankLine) != (b[i] == TankLine) ? 1 : 0;
        return moved;
    }

    static int Count(const std::vector<std::uint32_t>& pixels, std::uint32_t color)
    {
        int count = 0;
        for (std::uint32_t pixel : pixels)
            count += pixel == color ? 1 : 0;
        return count;
    }

    // Polls the window's picture until `done` holds for it, for at most ten
    // seconds (frames are slow under the sanitizers); returns the last picture.
    template <class Condition>
    std::vector<std::uint32_t> CaptureUntil(Condition done)
    {
        std::vector<std::uint32_t> picture = Capture();
        for (int attempt = 0; attempt < 100 && !(!picture.empty() && done(picture)); ++attempt) {
            Pause(100);
            picture = Capture();
        }
        return picture;
    }

    // A key held down until the picture shows what it does, as a user holds it
    // until something happens; then let go.
    template <class Condition>
    std::vector<std::uint32_t> Press(const char* key, Condition done)
    {
        Xdotool("keydown " + std::string(key));
        std::vector<std::uint32_t> picture = CaptureUntil(done);
        Xdotool("keyup " + std::string(key));
        Pause(200);
        return picture;
    }

    // The window manager's part when the user clicks the close box.
    void Close()
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    Display* display = nullptr;
    pid_t process = -1;
    Window window = 0;
    int exitCode = -2;
};

TEST_F(DesktopTest, TitledWindowOfExactClientSizeShowsTheSceneAndClosesWithExitCodeZero)
{
    EXPECT_EQ(Name(window), Title);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);

    const std::vector<std::uint32_t> picture = Capture();
    ASSERT_FALSE(picture.empty());
    EXPECT_GT(Count(picture, TankLine), 300);
    // The overlay's opaque texels reach the screen unchanged, in the lower right corner.
    const std::vector<unsigned char> overlay = OverlayRgba();
    ASSERT_EQ(overlay.size(), std::size_t{OverlayWidth} * OverlayHeight * 4);
    int opaque = 0;
    for (int y = 0; y < OverlayHeight; ++y) {
        for (int x = 0; x < OverlayWidth; ++x) {
            const unsigned char* texel = &overlay[(static_cast<std::size_t>(y) * OverlayWidth + x) * 4];
            if (texel[3] != 0xFF)
                continue;
            ++opaque;
            const std::uint32_t expected = std::uint32_t{texel[0]} << 16 | std::uint32_t{texel[1]} << 8 | texel[2];
            ASSERT_EQ(picture[static_cast<std::size_t>(480 - OverlayHeight + y) * 640 + 640 - OverlayWidth + x],
                      expected)
                << x << ", " << y;
        }
    }
    EXPECT_GT(opaque, 2000);

    Close();
    exitCode = WaitForExit(process, std::chrono::seconds(30));
    EXPECT_EQ(exitCode, 0);
}

TEST_F(DesktopTest, KeysAndMouseReachTheScene)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    Xdotool("mousemove --window " + std::to_string(window) + " 320 200");
    EXPECT_EQ(Count(Capture(), WallLine), 0);
    const auto wallShown = [](const std::vector<std::uint32_t>& picture) { return Count(picture, WallLine) > 100; };
    EXPECT_TRUE(wallShown(Press("c", wallShown)));
    const auto wallGone = [](const std::vector<std::uint32_t>& picture) { return Count(picture, WallLine) == 0; };
    EXPECT_TRUE(wallGone(Press("c", wallGone)));

    // Left alone, the scene turns by itself.
    const std::vector<std::uint32_t> before = Capture();
    Pause(1000);
    EXPECT_GT(MovedEdges(before, Capture()), StillEdges);

    // A drag down and to the right, held: the view follows the mouse alone and
    // comes to rest, turned far (the tank seen from higher up). After the
    // release it stays at rest, for the scene waits 180 frames before it turns
    // by itself again.
    Xdotool("mousedown 1");
    Xdotool("mousemove_relative --sync 120 80");
    std::vector<std::uint32_t> held;
    bool still = false;
    // A second apart, so that slow frames cannot make two pictures of one frame.
    for (int attempt = 0; attempt < 20 && !still; ++attempt) {
        const std::vector<std::uint32_t> first = Capture();
        Pause(1000);
        held = Capture();
        still = !first.empty() && MovedEdges(first, held) < StillEdges;
    }
    EXPECT_TRUE(still);
    EXPECT_GT(MovedEdges(before, held), 2000);
    Xdotool("mouseup 1");
    Pause(1000);
    EXPECT_LT(MovedEdges(held, Capture()), StillEdges);

    Close();
    exitCode = WaitForExit(process, std::chrono::seconds(30));
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
