// The program brought up in the test's own process on the real device: its
// window, Main::Init, frames with the back buffer read back, key presses through
// the key state the message queue keeps, and release.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Picture.h"
#include "Win32.h"

class RunningProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One Main::Frame, with the back buffer read back between drawing and
    // presentation.
    Picture Frame();
    void Frames(int count);
    // The key goes down for one frame and up for the next.
    Picture PressKey(int virtualKey);
    // Keeps the camera where it is, so that pictures can be compared.
    static void HoldCamera();

    HWND window = nullptr;
};

// Pixels equal to `color`, and pixels within `tolerance` of it in each channel.
int CountExactly(const Picture& picture, std::uint32_t color);
int CountNear(const Picture& picture, std::uint32_t color, int tolerance);
