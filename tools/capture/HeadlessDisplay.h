// Where the program's window lives when no display is wanted: SDL's offscreen
// video driver, which makes its GL context through EGL on Mesa with no X server
// at all; when that gives no OpenGL 3.3 core context, an Xvfb server of our own,
// reached through SDL's X11 driver. On Windows, which has no display-less GL,
// the program's window is made on the desktop but never shown
// (HeadlessDisplayWindows.cpp).
#pragma once

#include <string>
#include <sys/types.h>

class HeadlessDisplay {
public:
    HeadlessDisplay() = default;
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;
    // Stops the Xvfb server we started, if any.
    ~HeadlessDisplay();

    // Sets SDL_VIDEODRIVER (and DISPLAY for Xvfb) for the rest of the process, having
    // checked that a GL 3.3 core context can be made there; SDL video is then left
    // running, with a hidden window of its own, until the process ends. False with
    // error set when neither way gives one. Call before anything starts SDL.
    bool Start(std::string& error);
    // "offscreen (EGL)", "Xvfb :N" or "hidden window".
    const std::string& Kind() const { return kind; }

private:
    bool StartXvfb(std::string& error);

    pid_t xvfb = -1;
    std::string kind;
};
