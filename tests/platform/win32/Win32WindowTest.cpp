// Window classes, windows and the message loop.
#include "ChildProcess.h"
#include "TestWindow.h"

#include <sstream>

namespace {

// The program's message loop: one waiting message per pass, else a frame; the
// frame callback returns false to have the window destroyed. Returns the quit
// message's wParam.
template <typename Frame>
WPARAM RunMessageLoop(HWND hwnd, Frame frame)
{
    MSG msg{};
    for (;;) {
        // PM_NOREMOVE only looks, so the message stays queued. GetMessageA then takes it, and it
        // returns 0 only for the quit message, whose wParam ends the loop.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessageA(&msg, nullptr, 0, 0) == 0)
                return msg.wParam;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (!frame()) {
            // The loop keeps going after the destroy and ends only when a quit message arrives.
            // With frames < 3, the third frame returns false, and frames is still 3 at the end, so
            // the quit was waiting on the very next pass.
            DestroyWindow(hwnd);
        }
    }
}

void PushSdlEvent(SDL_Event event)
{
    // A fatal failure here returns from PushSdlEvent only, not from the test that called it.
    // SDL_PushEvent returns 1 when the event was queued.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The kinds of message the window procedure got. No mouse message among them:
// the test's own screen has nobody moving the pointer.
std::vector<UINT> RecordedKinds()
{
    std::vector<UINT> kinds;
    for (const MSG& msg : RecordedMessages())
        kinds.push_back(msg.message);
    return kinds;
}

}  // namespace

using Win32WindowTest = TestWindow;

TEST_F(Win32WindowTest, ClientAreaIs640By480AndWindowHiddenUntilShown)
{
    // The title is passed as Shift-JIS bytes, and the SDL title checked below must hold their
    // UTF-8 form.
    ASSERT_NO_FATAL_FAILURE(CreateAt(300, 200, 640, 480, "\x97\xac\x91\xcc win32 title probe"));
    // outer is the whole window, so it must be larger than the 640 by 480 client area in both
    // directions.
    EXPECT_GT(outer.right - outer.left, 640);  // a frame around the client area
    EXPECT_GT(outer.bottom - outer.top, 480);

    SDL_Window* sdlWindow = GetSdlWindow(hwnd);
    ASSERT_NE(sdlWindow, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "流体 win32 title probe");
    EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL, 0u);

    // What the X server itself has mapped, not what SDL believes.
    const std::string search = "xdotool search --onlyvisible --name 'win32 title probe$'";
    // The trailing $ anchors the name. Before ShowWindow no mapped window matches, so xdotool
    // prints nothing.
    EXPECT_EQ(RunCommand(search).output, "");

    ShowWindow(hwnd, SW_SHOWDEFAULT);
    EXPECT_EQ(UpdateWindow(hwnd), TRUE);
    const ChildResult found = RunCommand(search);
    ASSERT_EQ(found.exitCode, 0) << found.output;
    // found.output is the id of the matching window. Its geometry is that of the client area, at
    // the 300, 200 and 640 by 480 given to CreateAt.
    const ChildResult geometry = RunCommand("xdotool getwindowgeometry --shell " + found.output);
    EXPECT_NE(geometry.output.find("X=300\nY=200\nWIDTH=640\nHEIGHT=480\n"), std::string::npos) << geometry.output;
}

TEST_F(Win32WindowTest, SystemMetricsGiveTheDesktopSize)
{
    ASSERT_NO_FATAL_FAILURE(CreateAt(0, 0));
    // xdotool prints the width and the height separated by whitespace, which the stream reads in
    // that order.
    const ChildResult display = RunCommand("xdotool getdisplaygeometry");
    ASSERT_EQ(display.exitCode, 0) << display.output;
    std::istringstream size(display.output);
    int width = 0;
    int height = 0;
    size >> width >> height;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
}

TEST_F(Win32WindowTest, ClassRegistersOnceAndUnregistersOnlyWithoutWindows)
{
    ASSERT_NO_FATAL_FAILURE(CreateAt(0, 0));
    // The fixture has already registered its class. A name that differs only in case counts as the
    // same class, so registering again returns 0.
    WNDCLASSEXA again{};
    again.cbSize = sizeof again;
    again.lpfnWndProc = RecordingWindowProc;
    again.lpszClassName = "TESTCLASS";  // class names ignore case
    EXPECT_EQ(RegisterClassExA(&again), 0);
    // No class of that name exists, so no window is made.
    EXPECT_EQ(CreateWindowExA(0, "otherClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr),
              nullptr);

    // The first unregister fails while the fixture's window still uses the class. Once the window
    // is destroyed it succeeds, and a second attempt fails because the class is gone.
    EXPECT_EQ(UnregisterClassA(ClassName, GetModuleHandleA(nullptr)), FALSE);
    DestroyWindow(hwnd);
    EXPECT_EQ(UnregisterClassA(ClassName, GetModuleHandleA(nullptr)), TRUE);
    EXPECT_EQ(UnregisterClassA(ClassName, GetModuleHandleA(nullptr)), FALSE);
}

TEST_F(Win32WindowTest, PostedQuitComesAfterWaitingMessagesWithItsWParam)
{
    ASSERT_NO_FATAL_FAILURE(CreateAt(0, 0));
    // The key event is addressed to this window's SDL id, so it turns into a message for this
    // window.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(GetSdlWindow(hwnd));
    key.key.keysym.sym = SDLK_z;
    PushSdlEvent(key);
    // The quit is posted after the key event is queued, yet it must still come out after the key.
    PostQuitMessage(7);

    MSG msg{};
    ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), TRUE);
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    // Looking twice still shows WM_QUIT both times, which proves PM_NOREMOVE leaves it in the
    // queue.
    for (int peek = 0; peek < 2; ++peek) {  // not removed by looking
        ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), TRUE);
        EXPECT_EQ(msg.message, WM_QUIT);
    }
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // GetMessageA took the quit out, so the queue is now empty.
    EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), FALSE);
}

TEST_F(Win32WindowTest, CloseRequestDestroysWindowThroughDefaultHandling)
{
    ASSERT_NO_FATAL_FAILURE(CreateAt(0, 0));
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    // A close request from SDL must arrive as WM_CLOSE. Default handling then destroys the window,
    // and that ends the loop with a wParam of 0.
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(GetSdlWindow(hwnd));
    PushSdlEvent(close);

    int frames = 0;
    EXPECT_EQ(RunMessageLoop(hwnd, [&] { return ++frames < 1000; }), 0u);
    // Fewer than 1000 frames shows the close request ended the loop, not the frame callback
    // returning false.
    EXPECT_LT(frames, 1000);
    EXPECT_EQ(RecordedKinds(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(GetSdlWindow(hwnd), nullptr);
    EXPECT_EQ(DestroyWindow(hwnd), FALSE);  // already gone; the handle stays safe to pass
}

TEST_F(Win32WindowTest, FailedFrameDestroysWindowAndEndsLoop)
{
    ASSERT_NO_FATAL_FAILURE(CreateAt(0, 0));
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    int frames = 0;
    EXPECT_EQ(RunMessageLoop(hwnd, [&] { return ++frames < 3; }), 0u);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(RecordedKinds(), std::vector<UINT>{WM_DESTROY});
    EXPECT_EQ(GetSdlWindow(hwnd), nullptr);
}
