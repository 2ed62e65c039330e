// The adapter identity's text fields as the hosts fill them: cut to fit,
// always terminated, empty for the null a host may answer.
#include "HostText.h"

#include <gtest/gtest.h>

#include <string>

TEST(HostTextTest, CopiesCutsAndTakesNullAsEmpty)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"llvmpipe", "llvmpipe"},
        {"123456789", "12345678"},  // one place is the terminator's
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        char field[9];
        std::memset(field, 'x', sizeof field);
        CopyText(field, c.text);
        EXPECT_EQ(std::string(field), c.expected) << (c.text != nullptr ? c.text : "null");
    }
}
