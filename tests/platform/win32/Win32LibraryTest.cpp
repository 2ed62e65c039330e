// LoadLibraryA, GetProcAddress and FreeLibrary: modules come from the test
// executable's own folder only.
#include "Win32.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

TEST(Win32Library, LoadsModuleBesideExecutableAndFindsEntryPoint)
{
    const HMODULE module = LoadLibraryA("win32-test-module.dll");
    ASSERT_NE(module, nullptr);
    using TwiceFunction = int (*)(int);
    const auto twice = reinterpret_cast<TwiceFunction>(GetProcAddress(module, "TestModuleTwice"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(GetProcAddress(module, "NoSuchEntryPoint"), nullptr);
    EXPECT_EQ(FreeLibrary(module), TRUE);
}

TEST(Win32Library, MissingOrOutsideModulesGiveNull)
{
    const char* const names[] = {
        "no-such-module.dll",             // nothing of that name beside the executable
        "libSDL2.dll",                    // exists on the system's library path only
        "../bin/win32-test-module.dll",   // a path, even one that leads back to the folder
        "..\\bin\\win32-test-module.dll", // ... with Windows' separators
        "C:win32-test-module.dll",        // relative to a drive's current folder
        "/usr/lib/x86_64-linux-gnu/libSDL2.so",
        "",
    };
    for (const char* name : names)
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "TestModuleTwice"), nullptr);
    EXPECT_EQ(FreeLibrary(nullptr), FALSE);
}

// Windows' search order would load a d3d9.dll planted in the current folder:
// here a module there, loadable as it is, stays unseen (on Windows too).
TEST(Win32Library, ModuleInCurrentFolderIsNotLoaded)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("win32-plant-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path module = WIN32_TEST_MODULE_PATH;
    fs::copy_file(module, folder / ("planted-module" + module.extension().string()),
                  fs::copy_options::overwrite_existing);
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    const HMODULE planted = LoadLibraryA("planted-module.dll");
    const HMODULE beside = LoadLibraryA("win32-test-module.dll");
    fs::current_path(previous);
    fs::remove_all(folder);
    EXPECT_EQ(planted, nullptr);
    EXPECT_NE(beside, nullptr);  // the executable's folder still serves from elsewhere
    if (beside != nullptr)
        FreeLibrary(beside);
}
