// The program as a user runs it: the real executable on the test's own X screen,
// driven by synthetic input (xdotool) and looked at through the X server (the
// window's own pixels), then closed through its close box's protocol message.
// Waits are counted in pictures and frames shown, up to a deadline, never in a
// fixed time: frames come slowly on a busy machine and in the sanitize build.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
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
#include "WindowPicture.h"

namespace {

constexpr char Title[] = "流体の対流シミュレーション tankflow";
constexpr std::uint32_t Background = 0xff404040;
constexpr std::uint32_t TankLine = 0xff90e0ff;
constexpr std::uint32_t WallLine = 0xff90ffe0;
constexpr int Width = 640;  // the client area
constexpr int Height = 480;
// Fewer tank-edge pixels than this changing between two pictures is a view at
// rest: the shown angles still creep towards their targets by fractions of a
// pixel, flipping an edge pixel here and there, while turning moves hundreds.
constexpr int StillEdges = 20;
// Frames between two pictures that show a view at rest: the shown angles close
// a fifth of the way to their targets a frame, so a view still turning moves far
// more than StillEdges over these, and one at rest stays; and well under the 180
// frames after a drag's release before the scene turns by itself again.
constexpr long RestFrames = 30;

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
        ASSERT_NE(display, nullptr) << "cannot reach the test's own X server";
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
        const auto deadline = std::chrono::steady_clock::now() + PictureDeadline;
        while (window == 0 && std::chrono::steady_clock::now() < deadline) {
            Pause(10);
            // The program makes and destroys windows of its own as it starts.
            const IgnoringXErrors ignoring(display);
            window = FindWindow(DefaultRootWindow(display));
        }
        ASSERT_NE(window, 0u) << "the program's window did not appear within " << PictureDeadline.count() << " s";
        frames = std::make_unique<FrameCounter>(display, window, Height);
        // The first frames reach the screen.
        Picture first;
        ASSERT_TRUE(WaitForPicture("first-frame", [this] { return Capture(); }, Drawn, first));
    }

    void TearDown() override
    {
        frames.reset();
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

    // The window's client area.
    Picture Capture() { return ReadWindow(display, window, Width, Height); }

    // A frame of the program's: before its first one the window shows X's black,
    // not the background in the top left corner.
    static bool Drawn(const Picture& picture) { return picture.At(0, 0) == Background; }

    // Pixels where one picture shows a tank edge and the other does not.
    static int MovedEdges(const Picture& a, const Picture& b)
    {
        if (a.pixels.size() != b.pixels.size())
            return -1;
        int moved = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i)
            moved += (a.pixels[i] == TankLine) != (b.pixels[i] == TankLine) ? 1 : 0;
        return moved;
    }

    static int Count(const Picture& picture, std::uint32_t color)
    {
        int count = 0;
        for (std::uint32_t pixel : picture.pixels)
            count += pixel == color ? 1 : 0;
        return count;
    }

    // A key held down until the picture shows what it does, as a user holds it
    // until something happens; then let go, and frames drawn with the key up, so
    // that the next press of it is a new one. Returns the picture that showed it.
    template <class Condition>
    Picture Press(const char* key, const char* shows, Condition done)
    {
        Xdotool("keydown " + std::string(key));
        Picture picture;
        EXPECT_TRUE(WaitForPicture(shows, [this] { return Capture(); },
                                   [&](const Picture& p) { return Drawn(p) && done(p); }, picture))
            << "key " << key;
        Xdotool("keyup " + std::string(key));
        EXPECT_TRUE(frames->WaitForFrames(3));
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
    std::unique_ptr<FrameCounter> frames;
    int exitCode = -2;
};

TEST_F(DesktopTest, TitledWindowOfExactClientSizeShowsTheSceneAndClosesWithExitCodeZero)
{
    EXPECT_EQ(Name(window), Title);
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);

    const Picture picture = Capture();
    ASSERT_TRUE(!picture.Empty() && Drawn(picture)) << SavePicture(picture, "scene");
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
            const std::uint32_t expected =
                0xFF000000u | std::uint32_t{texel[0]} << 16 | std::uint32_t{texel[1]} << 8 | texel[2];
            ASSERT_EQ(picture.At(Width - OverlayWidth + x, Height - OverlayHeight + y), expected)
                << x << ", " << y << "; the picture: " << SavePicture(picture, "scene");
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
    XSync(display, False);
    Xdotool("mousemove --window " + std::to_string(window) + " 320 200");
    EXPECT_EQ(Count(Capture(), WallLine), 0);
    const auto wallShown = [](const Picture& picture) { return Count(picture, WallLine) > 100; };
    Press("c", "wall-shown", wallShown);
    const auto wallGone = [](const Picture& picture) { return Count(picture, WallLine) == 0; };
    Press("c", "wall-gone", wallGone);

    // Left alone, the scene turns by itself.
    const Picture before = Capture();
    Picture turned;
    EXPECT_TRUE(WaitForPicture("turned-by-itself", [this] { return Capture(); },
                               [&](const Picture& p) { return MovedEdges(before, p) > StillEdges; }, turned));

    // A drag down and to the right, held: the view follows the mouse alone and
    // comes to rest, turned far (the tank seen from higher up): two pictures
    // RestFrames apart that show the same view.
    Xdotool("mousedown 1");
    Xdotool("mousemove_relative --sync 120 80");
    Picture first;
    const auto restingView = [&] {
        first = Capture();
        EXPECT_TRUE(frames->WaitForFrames(RestFrames));
        return Capture();
    };
    Picture held;
    EXPECT_TRUE(WaitForPicture("view-at-rest", restingView,
                               [&](const Picture& p) { return MovedEdges(first, p) < StillEdges; }, held));
    EXPECT_GT(MovedEdges(before, held), 2000) << SavePicture(held, "view-at-rest");

    // After the release it stays at rest, for the scene waits 180 frames before it
    // turns by itself again.
    Xdotool("mouseup 1");
    EXPECT_TRUE(frames->WaitForFrames(RestFrames));
    const Picture released = Capture();
    EXPECT_LT(MovedEdges(held, released), StillEdges) << SavePicture(released, "after-release");

    Close();
    exitCode = WaitForExit(process, std::chrono::seconds(30));
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
