// The window procedure's answer to each message: what it returns, which calls of
// the window layer it makes (seen through the layer's test seams) and whether a
// drag is then under way.
#include <gtest/gtest.h>

#include "OrbitCamera.h"
#include "Win32TestSeams.h"

namespace {

struct MessageCase {
    const char* name;
    UINT message;
    bool draggingBefore;
    int defWindowProc;   // DefWindowProcA calls
    int setCapture;
    int releaseCapture;
    bool draggingAfter;
};

// Every message is answered with 0; only those the camera does not handle reach
// the default handling.
const MessageCase MessageCases[] = {
    {"button down",               WM_LBUTTONDOWN, false, 0, 1, 0, true },
    {"move without the button",   WM_MOUSEMOVE,   false, 0, 0, 0, false},
    {"move while dragging",       WM_MOUSEMOVE,   true,  0, 0, 0, true },
    {"button up",                 WM_LBUTTONUP,   true,  0, 0, 1, false},
    {"destroy",                   WM_DESTROY,     false, 0, 0, 0, false},
    {"close, the default's",      WM_CLOSE,       false, 1, 0, 0, false},
    {"key down, the default's",   WM_KEYDOWN,     false, 1, 0, 0, false},
};

TEST(WindowProcedureTest, EachMessageGetsItsHandlingAndZero)
{
    for (const MessageCase& c : MessageCases) {
        SCOPED_TRACE(c.name);
        orbitCamera = OrbitCamera{};
        orbitCamera.dragging = c.draggingBefore;
        ResetWin32Calls();

        EXPECT_EQ(WindowProc(nullptr, c.message, 0, 0), 0);
        const Win32Calls& calls = RecordedWin32Calls();
        EXPECT_EQ(calls.defWindowProc, c.defWindowProc);
        EXPECT_EQ(calls.setCapture, c.setCapture);
        EXPECT_EQ(calls.releaseCapture, c.releaseCapture);
        EXPECT_EQ(orbitCamera.dragging, c.draggingAfter);
    }
}

}  // namespace
