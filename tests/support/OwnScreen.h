// A screen of the test process's own. ctest runs every test case as a process of
// its own, two at a time; on one shared X server their windows would stack on one
// another and their pointer moves and key presses reach each other's windows.
// Each process therefore starts an Xvfb server before its first test (Xvfb picks
// a free display itself) and stops it when the tests end. The server also goes
// when the process dies any other way: it is told to end when its parent does.
#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;

class OwnScreen {
public:
    OwnScreen() = default;
    OwnScreen(const OwnScreen&) = delete;
    OwnScreen& operator=(const OwnScreen&) = delete;
    ~OwnScreen();

    // Starts the server, points DISPLAY at it for the process and its children
    // (WAYLAND_DISPLAY and SDL_VIDEODRIVER removed, so that SDL takes the X
    // server), and redirects every top-level window to pixels of its own, which
    // WindowPicture reads whatever lies above the window. Empty when the screen
    // is up; otherwise what went wrong.
    std::string Start();

private:
    pid_t server = -1;
    _XDisplay* redirecting = nullptr;  // the redirection lasts as long as this connection
};
