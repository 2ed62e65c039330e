// The layer's main() and WinMain, and message boxes at process level.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(Win32EntryPoint, MainPassesArgumentsToWinMainAndReturnsItsResult)
{
    // The exit code is WinMain's return value, carried out through main. With no arguments the
    // probe prints an empty bracket pair.
    const ChildResult plain = RunChild("", "win32-entry-probe", "");
    EXPECT_EQ(plain.exitCode, 42);
    EXPECT_EQ(plain.output, "[]");

    // The quote marks in the command line do not reach the probe's printed arguments.
    const ChildResult withArguments = RunChild("", "win32-entry-probe", "first 'second one'");
    EXPECT_EQ(withArguments.exitCode, 42);
    EXPECT_EQ(withArguments.output, "[first second one]");
}

TEST(Win32MessageBoxProcess, WithoutDisplayWritesDefaultCaptionAndUtf8TextToStandardError)
{
    // The child runs with no display variables and no log path, so the box can only go to standard
    // error. Its null caption shows as the default caption, Error.
    const ChildResult result = RunChild("-u DISPLAY -u WAYLAND_DISPLAY -u TANKFLOW_MESSAGEBOX_LOG",
                                        "win32-entry-probe", "messagebox");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("Error: 流体の対流\n"), std::string::npos) << result.output;
}

TEST(Win32MessageBoxProcess, LogFileTakesTheBoxInsteadOfShowingIt)
{
    const std::string logPath = ::testing::TempDir() + "win32-messagebox-process.log";
    std::remove(logPath.c_str());
    const ChildResult result = RunChild("TANKFLOW_MESSAGEBOX_LOG='" + logPath + "'", "win32-entry-probe", "messagebox");
    EXPECT_EQ(result.exitCode, 0);
    // With a log path set, the box goes only to the log, so the child prints nothing.
    EXPECT_EQ(result.output, "");
    std::ifstream log(logPath);
    const std::string lines{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    // The logged text is not UTF-8, since 0x97 cannot start a UTF-8 character; the log keeps the
    // bytes as the box received them.
    EXPECT_EQ(lines, "owner=0 caption=- text=97ac91cc82cc91ce97ac\n");
    std::remove(logPath.c_str());
}
