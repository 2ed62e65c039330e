// On Windows: the desktop's GL in windows that are never shown. No display-less
// GL exists there, and no Xvfb is needed: the pictures are the device's back
// buffer, read back, whatever the screen shows.
#include "HeadlessDisplay.h"

#include "GLContextProbe.h"
#include "HiddenWindows.h"

HeadlessDisplay::~HeadlessDisplay() = default;

bool HeadlessDisplay::Start(std::string& error)
{
    KeepWindowsHidden();
    if (GLContextAvailable()) {
        kind = "hidden window";
        return true;
    }
    error = "no OpenGL 3.3 context on this desktop";
    return false;
}
