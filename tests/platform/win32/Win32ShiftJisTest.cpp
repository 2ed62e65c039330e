// The Shift-JIS (code page 932) conversion behind what a shown box or a
// window's title displays: iconv's on Linux, the Windows code page's there.
#include "AllocationHook.h"
#include "ShiftJis.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(Win32ShiftJis, ConvertsCodePage932ToUtf8)
{
    struct Case {
        const char* shiftJis;
        const char* utf8;
    };
    const Case cases[] = {
        {"plain ASCII",                       "plain ASCII"},
        {"\x97\xac\x91\xcc\x82\xcc\x91\xce\x97\xac", "流体の対流"},
        {"\x83\x5c\x83\x74\x83\x67",          "ソフト"},      // trail byte 0x5C is not a backslash
        {"\x83\x47\x83\x89\x81\x5b",          "エラー"},
        {"\x87\x40",                          "①"},          // a Windows extension of code page 932
        {"A\x83",                             "A\xEF\xBF\xBD"},  // lead byte cut off at the end
        {"\xA0Z",                             "\xEF\xBF\xBDZ"},  // byte outside the code page
        {"",                                  ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftJisToUtf8(c.shiftJis), c.utf8) << c.utf8;
}

// A text longer than the converter's buffer is converted in pieces, the result
// growing between them; an allocation that leaves errno changed (as it may)
// must not be taken for the converter's verdict on the text.
TEST(Win32ShiftJis, LongTextIsNotSpoiledByAllocationsSettingErrno)
{
    const std::string ascii(1000, 'a');
    const std::string mixed = std::string(300, 'b') + "\x97\xac\x91\xcc" + std::string(300, 'c');
    const AllocationHook previous = SetAllocationHook([](std::size_t, const void*) {
        errno = EILSEQ;
        return false;
    });
    const std::string asciiUtf8 = ShiftJisToUtf8(ascii.c_str());
    const std::string mixedUtf8 = ShiftJisToUtf8(mixed.c_str());
    SetAllocationHook(previous);
    EXPECT_EQ(asciiUtf8, ascii);
    EXPECT_EQ(mixedUtf8, std::string(300, 'b') + "流体" + std::string(300, 'c'));
}
