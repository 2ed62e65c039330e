// The device outlives its window, as in the program's own order of ending, under
// both video drivers the program meets: X11 (Xvfb here) and SDL's offscreen driver,
// whose GL comes from EGL. Run in a child process each, since a failure there is an
// abort inside the GL library. Only the offscreen driver may be without a device
// (where Mesa's EGL is missing); the X server is always there, the test's own.
#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace {

class DeviceTeardownTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DeviceTeardownTest, DeviceReleasedAfterItsWindowIsDestroyed)
{
    const ChildResult result =
        RunChild(std::string("SDL_VIDEODRIVER=") + GetParam(), "d3d9-teardown-probe", "");
    constexpr int NoDevice = 4;  // the probe's exit code when the driver gives no GL 3.3 device
    if (result.exitCode == NoDevice && std::string(GetParam()) == "offscreen")
        GTEST_SKIP() << "the offscreen driver gives no GL 3.3 device here (no EGL?): " << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("released: device 0, direct3d 0"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(VideoDrivers, DeviceTeardownTest, ::testing::Values("x11", "offscreen"));

}  // namespace
