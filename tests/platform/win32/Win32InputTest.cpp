// Key and mouse messages: key state as messages are taken, and the cursor in
// client pixels, negative outside the window while captured.
#include "ChildProcess.h"
#include "KeyStateSeam.h"
#include "TestWindow.h"

#include <sstream>

namespace {

void PushKey(HWND hwnd, Uint32 type, SDL_Keycode key, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = SDL_GetWindowID(GetSdlWindow(hwnd));
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

bool KeyDown(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x80) != 0;
}

std::string Describe(const std::vector<MSG>& messages)
{
    std::ostringstream text;
    for (const MSG& msg : messages) {
        const POINT at = MousePosition(msg.lParam);
        text << std::hex << "0x" << msg.message << std::dec << " (" << at.x << ", " << at.y << ")\n";
    }
    return text.str();
}

}  // namespace

using Win32InputTest = TestWindow;

TEST_F(Win32InputTest, KeyMessagesSetKeyStateWhenTaken)
{
    ASSERT_NO_FATAL_FAILURE(CreateAt(0, 0));
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scancode;
        int virtualKey;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_x, SDL_SCANCODE_X, 'X'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_9, SDL_SCANCODE_9, '9'},
        // A layout's symbol wins over the key's position: AZERTY's A on QWERTY's Q.
        {SDLK_a, SDL_SCANCODE_Q, 'A'},
        // Non-Latin layouts: the letter of the key's position, as Windows gives it.
        {0x044F, SDL_SCANCODE_Z, 'Z'},  // Cyrillic ya
        {0x03C7, SDL_SCANCODE_X, 'X'},  // Greek chi
        {0x0441, SDL_SCANCODE_C, 'C'},  // Cyrillic es
        {0x0438, SDL_SCANCODE_B, 'B'},  // Cyrillic i
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        PushKey(hwnd, SDL_KEYDOWN, c.key, c.scancode);
        MSG msg{};
        ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), TRUE);
        EXPECT_EQ(msg.message, WM_KEYDOWN);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(c.virtualKey));
        EXPECT_FALSE(KeyDown(c.virtualKey)) << "the key state changes only when the message is taken";
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(msg.hwnd, hwnd);
        EXPECT_TRUE(KeyDown(c.virtualKey));

        PushKey(hwnd, SDL_KEYUP, c.key, c.scancode);
        ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), TRUE);
        EXPECT_EQ(msg.message, WM_KEYUP);
        EXPECT_TRUE(KeyDown(c.virtualKey));
        ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), TRUE);
        EXPECT_FALSE(KeyDown(c.virtualKey));
    }

    // Keys the program does not read make no message: a function key, and
    // punctuation on a letter's position (AZERTY's ',' where QWERTY has M).
    PushKey(hwnd, SDL_KEYDOWN, SDLK_F1, SDL_SCANCODE_F1);
    PushKey(hwnd, SDL_KEYDOWN, SDLK_COMMA, SDL_SCANCODE_M);
    MSG msg{};
    EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE), FALSE);
}

TEST(Win32KeyState, TestsSetTheKeyStateDirectly)
{
    SetKeyStateDown('Q', true);
    EXPECT_TRUE(KeyDown('Q'));
    EXPECT_LT(GetKeyState('Q'), 0);  // the high bit as well, as Win32 reports a held key
    SetKeyStateDown('Q', false);
    EXPECT_EQ(GetKeyState('Q'), 0);
    SetKeyStateDown(-1, true);  // out of range: ignored
    SetKeyStateDown(256, true);
    EXPECT_EQ(GetKeyState(-1), 0);
    EXPECT_EQ(GetKeyState(256), 0);
}

class Win32Mouse : public TestWindow {
protected:
    // Moves the real pointer (XTEST, as a user's hand would) and presses or releases
    // the left button.
    void Xdotool(const std::string& arguments)
    {
        const ChildResult result = RunCommand("xdotool " + arguments);
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

    // Dispatches messages until one of this kind at this client position has been taken.
    void ExpectMouseMessage(UINT message, POINT at, WPARAM buttons)
    {
        MSG taken{};
        if (DispatchUntilTaken([&](const MSG& msg) {
                const POINT got = MousePosition(msg.lParam);
                taken = msg;
                return msg.message == message && got.x == at.x && got.y == at.y;
            })) {
            EXPECT_EQ(taken.hwnd, hwnd);
            EXPECT_EQ(taken.wParam, buttons);
            return;
        }
        ADD_FAILURE() << "no message 0x" << std::hex << message << std::dec << " at (" << at.x << ", " << at.y
                      << "); the window procedure got:\n" << Describe(RecordedMessages());
    }
};

TEST_F(Win32Mouse, DragCarriesClientPixelsNegativeOutsideWhileCaptured)
{
    // A small window near the bottom right corner of the test's own screen, with
    // room around it for the pointer outside the client area.
    constexpr int Left = 1000;
    constexpr int Top = 780;
    ASSERT_NO_FATAL_FAILURE(CreateAt(Left, Top, 200, 150));
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    UpdateWindow(hwnd);

    Xdotool("mousemove " + std::to_string(Left + 50) + " " + std::to_string(Top + 40));
    ExpectMouseMessage(WM_MOUSEMOVE, {50, 40}, 0);
    Xdotool("mousedown 1");
    ExpectMouseMessage(WM_LBUTTONDOWN, {50, 40}, MK_LBUTTON);

    // Left of and above the client area: negative, as the captured window sees it.
    Xdotool("mousemove " + std::to_string(Left - 70) + " " + std::to_string(Top - 90));
    ExpectMouseMessage(WM_MOUSEMOVE, {-70, -90}, MK_LBUTTON);
    // Right of and below it.
    Xdotool("mousemove " + std::to_string(Left + 260) + " " + std::to_string(Top + 200));
    ExpectMouseMessage(WM_MOUSEMOVE, {260, 200}, MK_LBUTTON);
    Xdotool("mouseup 1");
    ExpectMouseMessage(WM_LBUTTONUP, {260, 200}, 0);
}
