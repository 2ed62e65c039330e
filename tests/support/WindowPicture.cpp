// Reading windows off the test's own screen, saving pictures, counting frames.
#include "WindowPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <filesystem>

#include "PngFile.h"

namespace {

// Installed in place of Xlib's default handler, which ends the process. It does nothing, so a
// failing request only shows in its call's own result, such as a null image from XGetImage.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The handler before the outermost IgnoringXErrors, and how many are alive.
XErrorHandler handlerBefore = nullptr;
// Nesting depth of live guards: only the first one installs the ignoring handler and only the last
// one to go puts back handlerBefore, so an inner guard never restores the ignoring handler as the
// "previous" one.
int ignoring = 0;

// "Suite.Test" of the running test, with the '/' of parameterised names made '_'.
std::string TestName()
{
    // current_test_info is null outside a running test, for example when a picture is saved from
    // set-up outside any test; the folder is then named "no-test".
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
    for (char& c : name)
        c = c == '/' ? '_' : c;
    return name;
}

}  // namespace

// The sync first delivers errors of requests made before the guard to the handler still in place,
// so they are not swallowed by this one.
IgnoringXErrors::IgnoringXErrors(Display* display) : display(display)
{
    XSync(display, False);
    if (ignoring++ == 0)
        handlerBefore = XSetErrorHandler(IgnoreXError);
}

// Syncing before restoring makes the server answer every request made while the guard lived;
// otherwise an error from one could arrive after the default handler is back and end the process.
IgnoringXErrors::~IgnoringXErrors()
{
    XSync(display, False);
    if (--ignoring == 0)
        XSetErrorHandler(handlerBefore);
}

Picture ReadWindow(Display* display, unsigned long window, int width, int height)
{
    Picture picture;
    XImage* image = nullptr;
    {
        // A window not (or no longer) viewable only makes XGetImage fail.
        const IgnoringXErrors ignoring(display);
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                          AllPlanes, ZPixmap);
    }
    // An unreadable window gives a picture with width and height 0 and no pixels, which Empty()
    // and WaitForPicture treat as "not yet".
    if (image == nullptr)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | (static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return picture;
}

std::string SavePicture(const Picture& picture, const std::string& name)
{
    if (picture.Empty())
        return "(not saved: no picture could be read)";
    // One folder per test, for example test-output/Flow.Shows_0 for the parameterised
    // "Flow.Shows/0".
    const std::filesystem::path folder = std::filesystem::path(TANKFLOW_TEST_OUTPUT) / TestName();
    std::error_code created;
    std::filesystem::create_directories(folder, created);
    // create_directories sets the error code only on failure; a folder that already exists is not
    // an error, so later pictures of the same test share it.
    if (created)
        return "(not saved: cannot make " + folder.string() + ": " + created.message() + ")";
    const std::string path = (folder / (name + ".png")).string();
    BackBufferImage image{picture.width, picture.height, picture.pixels};
    std::string error;
    // The reason is wrapped in parentheses like the other refusals, because the result is pasted
    // straight into a failure message.
    if (!WritePngFile(path, image, error))
        return "(not saved: " + error + ")";
    return path;
}

::testing::AssertionResult PictureNeverShowed(const std::string& name, const Picture& last)
{
    return ::testing::AssertionFailure() << "the expected " << name << " did not show within "
                                         << PictureDeadline.count() << " s; the last picture seen: "
                                         << SavePicture(last, name);
}

FrameCounter::FrameCounter(Display* display, unsigned long window, int height) : display(display), height(height)
{
    int errorBase = 0;
    // Without the extension damage stays 0: Frames() then never counts anything and WaitForFrames
    // fails at once.
    if (XDamageQueryExtension(display, &eventBase, &errorBase))
        damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    // The sync makes the damage object exist on the server before the caller draws anything it
    // expects to be counted.
    XSync(display, False);
}

FrameCounter::~FrameCounter()
{
    if (damage == 0)
        return;
    const IgnoringXErrors ignoring(display);  // gone already when the window went
    XDamageDestroy(display, damage);
}

long FrameCounter::Frames()
{
    // The sync makes sure every notice the server has already produced is in the queue before
    // XPending is asked.
    XSync(display, False);
    // Every pending event on this connection is taken off the queue, and anything that is not this
    // counter's damage notice is dropped, so no other reader of the connection will see those
    // events.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != eventBase + XDamageNotify)
            continue;
        const auto& notice = reinterpret_cast<const XDamageNotifyEvent&>(event);
        // A rectangle counts when it reaches the bottom row: with height 480, y 400 plus height 80
        // gives 480 and counts, while y 0 plus height 240 does not.
        if (notice.damage == damage && notice.area.y + notice.area.height >= height)
            ++frames;
    }
    return frames;
}

::testing::AssertionResult FrameCounter::WaitForFrames(long count)
{
    if (damage == 0)
        return ::testing::AssertionFailure() << "the X server has no Damage extension: frames cannot be counted";
    // The target is taken after draining what is already reported, so earlier frames do not count:
    // with 5 frames seen and count 2, it waits for 7.
    const long wanted = Frames() + count;
    const auto deadline = std::chrono::steady_clock::now() + PictureDeadline;
    while (Frames() < wanted) {
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "fewer than " << count << " frames shown within "
                                                 << PictureDeadline.count() << " s";
        // A short sleep between polls leaves the core to the drawing program instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ::testing::AssertionSuccess();
}
