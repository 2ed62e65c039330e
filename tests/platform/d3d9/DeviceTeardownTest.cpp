// The device outlives its window, as in the program's own order of ending, under
// both video drivers the program meets: X11 (Xvfb here) and SDL's offscreen driver,
// whose GL comes from EGL. Run in a child process each, since a failure there is an
// abort inside the GL library. Only the offscreen driver may be without a device,
// and only where Mesa's EGL is not installed (tools/setup.sh installs it); the X
// server is always there, the test's own.
#include "ChildProcess.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Left loaded: the leak checker cannot name what an unloaded library leaves.
bool MesaEglInstalled()
{
    return dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_LOCAL) != nullptr;
}

class DeviceTeardownTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DeviceTeardownTest, DeviceReleasedAfterItsWindowIsDestroyed)
{
    const ChildResult result =
        RunChild(std::string("SDL_VIDEODRIVER=") + GetParam(), "d3d9-teardown-probe", "");
    constexpr int NoDevice = 4;  // the probe's exit code when the driver gives no GL 3.3 device
    if (result.exitCode == NoDevice && std::string(GetParam()) == "offscreen" && !MesaEglInstalled())
        GTEST_SKIP() << "the offscreen driver gives no GL 3.3 device without Mesa's EGL (libegl-mesa0): "
                     << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("released: device 0, direct3d 0"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(VideoDrivers, DeviceTeardownTest, ::testing::Values("x11", "offscreen"));

}  // namespace
