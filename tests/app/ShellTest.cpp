// The shell's start-up failures and the window's place, in the test's own
// process: the window layer's test seams make its calls fail and fix the screen
// size, and a message-box hook records the boxes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunApplication.h"
#include "ShiftJis.h"
#include "Win32TestSeams.h"

namespace {

struct Box {
    bool owned;
    std::string text;  // UTF-8
    bool captioned;
    UINT type;
};

std::vector<Box> boxes;

int RecordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    boxes.push_back({owner != nullptr, ShiftJisToUtf8(text), caption != nullptr, type});
    return IDOK;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        boxes.clear();
        previousHook = SetMessageBoxHook(RecordBox);
        ResetWin32Calls();
        SetScreenSizeForTests(1280, 1024);  // no display needed
    }

    void TearDown() override
    {
        FailWin32Call(Win32Failure::None);
        SetScreenSizeForTests(0, 0);
        SetMessageBoxHook(previousHook);
        // A failed window leaves the class registered; the next test starts without it.
        UnregisterClassA(WindowClassName, GetModuleHandleA(nullptr));
    }

    MessageBoxHook previousHook = nullptr;
};

struct FailureCase {
    const char* name;
    Win32Failure failing;
    const char* text;
    int windowsAsked;
    bool classLeftRegistered;
};

// Each box has no owner, no caption of its own and one OK button; the process
// then ends with exit code 0. A failed window leaves the class registered.
const FailureCase FailureCases[] = {
    {"class registration", Win32Failure::RegisterClassExA, "ウィンドウクラスの登録に失敗.", 0, false},
    {"window creation",    Win32Failure::CreateWindowExA,  "ウィンドウの作成に失敗.",       1, true },
};

TEST_F(ShellTest, StartUpFailureShowsTheShellsMessageAndExitsWithZero)
{
    for (const FailureCase& c : FailureCases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        ResetWin32Calls();
        FailWin32Call(c.failing);
        EXPECT_EQ(RunApplication(), 0);
        FailWin32Call(Win32Failure::None);

        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].owned);
        EXPECT_FALSE(boxes[0].captioned);
        EXPECT_EQ(boxes[0].type, MB_OK);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(RecordedWin32Calls().createWindow, c.windowsAsked);
        EXPECT_EQ(UnregisterClassA(WindowClassName, GetModuleHandleA(nullptr)) != FALSE, c.classLeftRegistered);
    }
}

// The outer size is what AdjustWindowRect gives for a 640 × 480 client area with
// WS_OVERLAPPEDWINDOW (656 × 519 with this layer's frame); the window is centred
// by (screen − outer size) / 2, truncated toward zero, so a screen smaller than
// the window gives a negative place.
struct ScreenCase {
    int screenWidth;
    int screenHeight;
    LONG x;
    LONG y;
};

const ScreenCase ScreenCases[] = {
    {1280, 1024,  312,  252},
    {1920, 1080,  632,  280},
    { 640,  480,   -8,  -19},  // −39 / 2: toward zero, not −20
    { 655,  518,    0,    0},  // −1 / 2
};

TEST_F(ShellTest, WindowIsCentredOnTheScreen)
{
    RECT outer{0, 0, 640, 480};
    ASSERT_TRUE(AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE));
    const LONG width = outer.right - outer.left;
    const LONG height = outer.bottom - outer.top;
    ASSERT_EQ(width, 656);
    ASSERT_EQ(height, 519);

    FailWin32Call(Win32Failure::CreateWindowExA);
    for (const ScreenCase& c : ScreenCases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + " x " + std::to_string(c.screenHeight));
        SetScreenSizeForTests(c.screenWidth, c.screenHeight);
        ResetWin32Calls();
        RunApplication();
        const Win32Calls& calls = RecordedWin32Calls();
        ASSERT_EQ(calls.createWindow, 1);
        EXPECT_EQ(calls.lastWindow.left, c.x);
        EXPECT_EQ(calls.lastWindow.top, c.y);
        EXPECT_EQ(calls.lastWindow.right - calls.lastWindow.left, width);
        EXPECT_EQ(calls.lastWindow.bottom - calls.lastWindow.top, height);
        EXPECT_EQ(calls.lastWindowStyle, WS_OVERLAPPEDWINDOW);
        UnregisterClassA(WindowClassName, GetModuleHandleA(nullptr));
    }
}

}  // namespace
