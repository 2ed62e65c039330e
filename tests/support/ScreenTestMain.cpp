// GoogleTest's main with a screen of the process's own around all of its tests.
// A screen that does not come up fails the process before any test runs: were
// it a GoogleTest environment, its failed set-up would turn every test into a
// skip and the process would still exit 0.
#include "OwnScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as the build does to discover them) needs no screen.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    OwnScreen screen;
    const std::string error = screen.Start();
    if (!error.empty()) {
        std::fprintf(stderr, "no screen for the tests: %s\n", error.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
