// GoogleTest's main with a screen of the process's own around all of its tests.
#include "OwnScreen.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new OwnScreen);
    return RUN_ALL_TESTS();
}
