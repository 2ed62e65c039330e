// A window of a registered class whose window procedure records every message and
// answers as the program's does: capture on button down, release on button up, quit
// on WM_DESTROY, the rest to DefWindowProcA.
#pragma once

#include "Win32.h"
#include "Win32Sdl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

inline std::vector<MSG>& RecordedMessages()
{
    static std::vector<MSG> messages;
    return messages;
}

inline LRESULT CALLBACK RecordingWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    RecordedMessages().push_back(MSG{hWnd, Msg, wParam, lParam});
    switch (Msg) {
    case WM_LBUTTONDOWN:
        SetCapture(hWnd);
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hWnd, Msg, wParam, lParam);
    }
}

// The cursor position of a mouse message, sign-extended as the program reads it.
inline POINT MousePosition(LPARAM lParam)
{
    return {static_cast<SHORT>(lParam & 0xFFFF), static_cast<SHORT>((lParam >> 16) & 0xFFFF)};
}

// Registers "testClass" and creates a hidden window with the given client area
// (640 x 480 by default) at the given screen position; fails when there is no display.
class TestWindow : public ::testing::Test {
protected:
    static constexpr const char* ClassName = "testClass";

    void CreateAt(int clientX, int clientY, int clientWidth = 640, int clientHeight = 480,
                  const char* title = "\x97\xac\x91\xcc test")
    {
        ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), 0) << "no display: the test's own screen is missing";
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_CLASSDC;
        windowClass.lpfnWndProc = RecordingWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
        windowClass.lpszClassName = ClassName;
        ASSERT_NE(RegisterClassExA(&windowClass), 0);

        outer = {0, 0, clientWidth, clientHeight};
        ASSERT_EQ(AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE), TRUE);
        // The outer rectangle's left/top are the negative frame sizes.
        hwnd = CreateWindowExA(0, ClassName, title, WS_OVERLAPPEDWINDOW,
                               clientX + outer.left, clientY + outer.top,
                               outer.right - outer.left, outer.bottom - outer.top,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(hwnd, nullptr);
        RecordedMessages().clear();
    }

    void TearDown() override
    {
        DestroyWindow(hwnd);
        UnregisterClassA(ClassName, GetModuleHandleA(nullptr));
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}  // the quit posted on WM_DESTROY
        RecordedMessages().clear();
    }

    // Takes and dispatches messages until one of the given kind has been taken.
    bool DispatchUntil(UINT message)
    {
        return DispatchUntilTaken([message](const MSG& msg) { return msg.message == message; });
    }

    // Takes and dispatches messages until wanted(message) holds for one, or until
    // a generous deadline has passed: X events arrive asynchronously, and late on
    // a busy machine.
    template <class Wanted>
    bool DispatchUntilTaken(Wanted wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&msg);
                if (wanted(msg))
                    return true;
            }
            SDL_Delay(2);
        }
        return false;
    }

    RECT outer{};
    HWND hwnd = nullptr;
};
