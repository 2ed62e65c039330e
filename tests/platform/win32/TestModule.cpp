// A module for the LoadLibraryA tests, built beside the test executable.
extern "C" int TestModuleTwice(int value)
{
    return 2 * value;
}
