// Pictures of windows on the test's own screen, and waiting for the picture a
// test expects. A window's pixels are read from the pixels the screen keeps for
// that window alone (every top-level window is redirected), so they do not depend
// on what lies above it. No test sleeps a fixed time and then looks once: it
// looks again and again until what it expects shows or the deadline passes, and
// then fails with the last picture it saw saved as a PNG.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Picture.h"

struct _XDisplay;

// While it lives, X errors on the display are ignored rather than ending the
// process (Xlib's default): a window of another client may go at any moment,
// between finding it and asking for its pixels or properties. The calls made
// meanwhile report their failure as usual.
class IgnoringXErrors {
public:
    explicit IgnoringXErrors(_XDisplay* display);
    ~IgnoringXErrors();
    IgnoringXErrors(const IgnoringXErrors&) = delete;
    IgnoringXErrors& operator=(const IgnoringXErrors&) = delete;

private:
    _XDisplay* display;
};

// Generous: frames of the sanitize build on a machine whose cores are busy with
// other work come several times slower than on a quiet one.
constexpr std::chrono::seconds PictureDeadline{20};

// The top-left width × height pixels of an X window (opaque 0xFFRRGGBB); empty
// when the window cannot be read (not mapped, gone, smaller).
Picture ReadWindow(_XDisplay* display, unsigned long window, int width, int height);

// Saves the picture as <build>/test-output/<suite>.<test>/<name>.png (written to
// a temporary file, then renamed); returns the path, or why it could not.
std::string SavePicture(const Picture& picture, const std::string& name);

// The failure of a wait: names the picture, the deadline and the saved file.
::testing::AssertionResult PictureNeverShowed(const std::string& name, const Picture& last);

// Takes pictures with take() until wanted(picture) holds for a non-empty one, or
// until the deadline; `last` is the last picture taken. A failed wait saves it
// as `name`.png.
template <class Take, class Wanted>
::testing::AssertionResult WaitForPicture(const std::string& name, Take take, Wanted wanted, Picture& last)
{
    const auto deadline = std::chrono::steady_clock::now() + PictureDeadline;
    for (;;) {
        last = take();
        if (!last.Empty() && wanted(last))
            return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() > deadline)
            return PictureNeverShowed(name, last);
        // Leaves the core to the program that draws.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Counts the frames a window is shown: each presentation puts a whole picture
// into the window, top to bottom, which the X server reports as damage reaching
// the window's bottom row. Frames are counted whether or not the picture changed.
class FrameCounter {
public:
    FrameCounter(_XDisplay* display, unsigned long window, int height);
    ~FrameCounter();
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    // Frames shown since the counter was made, as far as the X server has told.
    long Frames();
    // Waits until `count` more frames have been shown, at most PictureDeadline.
    ::testing::AssertionResult WaitForFrames(long count);

private:
    _XDisplay* display;
    unsigned long damage = 0;
    int height;
    int eventBase = 0;
    long frames = 0;
};
