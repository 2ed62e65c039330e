// Message boxes intercepted in process: the hook and the log file.
#include "Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Holds what the last hooked call received. type starts at 0xFFFFFFFF because MB_OK is 0, so a
// call that never reached the hook cannot pass for one made with MB_OK.
struct HookedBox {
    int calls = 0;
    HWND owner = nullptr;
    std::string text;
    bool captionNull = false;
    std::string caption;
    UINT type = 0xFFFFFFFF;
};
HookedBox hooked;

// Copies each argument into hooked and answers IDOK, so MessageBoxA's return value shows that the
// hook's answer reached the caller. A null caption is recorded as captionNull with an empty
// caption, because a std::string cannot be built from a null pointer.
int RecordingHook(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    ++hooked.calls;
    hooked.owner = hWnd;
    hooked.text = lpText;
    hooked.captionNull = lpCaption == nullptr;
    hooked.caption = lpCaption != nullptr ? lpCaption : "";
    hooked.type = uType;
    return IDOK;
}

// "ウィンドウの作成に失敗." in Shift-JIS.
constexpr const char* CreateFailedText = "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73\x2e";

}  // namespace

TEST(Win32MessageBox, HookReceivesExactBytesOwnerAndNullCaption)
{
    SetMessageBoxHook(RecordingHook);
    HookedBox ownerRecord;
    const HWND owner = reinterpret_cast<HWND>(&ownerRecord);  // only passed through

    // Reset before each box so that calls, and the other fields, describe this call only.
    hooked = {};
    EXPECT_EQ(MessageBoxA(owner, CreateFailedText, nullptr, MB_OK), IDOK);
    EXPECT_EQ(hooked.calls, 1);
    EXPECT_EQ(hooked.owner, owner);
    EXPECT_EQ(hooked.text, CreateFailedText);
    EXPECT_TRUE(hooked.captionNull);
    EXPECT_EQ(hooked.type, MB_OK);

    hooked = {};
    EXPECT_EQ(MessageBoxA(nullptr, "text", "\x83\x47\x83\x89\x81\x5b", MB_OK), IDOK);
    EXPECT_EQ(hooked.owner, nullptr);
    EXPECT_FALSE(hooked.captionNull);
    EXPECT_EQ(hooked.caption, "\x83\x47\x83\x89\x81\x5b");

    // Passing null to SetMessageBoxHook hands back the hook that was in place, which proves
    // RecordingHook was the one answering.
    EXPECT_EQ(SetMessageBoxHook(nullptr), RecordingHook);
}

TEST(Win32MessageBox, LogFileLinesHoldOwnerCaptionAndTextAsHex)
{
    const std::string logPath = ::testing::TempDir() + "win32-messagebox.log";
    // A log left over from an earlier run would make the exact comparison of the whole file below
    // fail.
    std::remove(logPath.c_str());
    ASSERT_EQ(setenv("TANKFLOW_MESSAGEBOX_LOG", logPath.c_str(), 1), 0);
    HookedBox ownerRecord;
    const HWND owner = reinterpret_cast<HWND>(&ownerRecord);  // only tested for null
    EXPECT_EQ(MessageBoxA(nullptr, CreateFailedText, nullptr, MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(owner, "Render\x8f\x89\x8a\xfa\x89\xbb", "\x83\x47\x83\x89\x81\x5b", MB_OK), IDOK);
    unsetenv("TANKFLOW_MESSAGEBOX_LOG");

    std::ifstream log(logPath);
    const std::string lines{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    // Owner is written as 0 for null and 1 otherwise. A null caption is written as '-'. Every byte
    // of the caption and the text is written as two lowercase hex digits, with no conversion
    // applied.
    EXPECT_EQ(lines,
              "owner=0 caption=- text=8345834283938368834582cc8dec90ac82c98eb894732e\n"
              "owner=1 caption=83478389815b text=52656e6465728f898afa89bb\n");
    std::remove(logPath.c_str());
}
