// Modules loaded at run time. A module name "x.dll" stands for x.so in the running
// executable's own folder: nothing else is searched, so no library of the same
// name elsewhere on the system can be loaded in its place. The folder is that of
// /proc/self/exe, which the kernel gives with links resolved: the installed
// /usr/bin/tankflow, a link, loads from /usr/lib/tankflow where it points.
#include "Win32.h"

#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <string_view>
#include <strings.h>
#include <unistd.h>

namespace {

constexpr std::string_view WindowsSuffix = ".dll";
constexpr std::string_view SharedLibrarySuffix = ".so";

// The folder of the running executable, with a trailing slash; empty when unknown.
std::string ExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    std::string folder(path, static_cast<std::size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder;
}

}  // namespace

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (lpModuleName != nullptr)
        return nullptr;  // only the process's own module is asked for
    static void* const self = dlopen(nullptr, RTLD_LAZY);
    return static_cast<HMODULE>(self);
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (lpLibFileName == nullptr)
        return nullptr;
    std::string name = lpLibFileName;
    // A bare file name only: a path would reach outside the executable's folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos)
        return nullptr;
    if (name.size() > WindowsSuffix.size() &&
        strcasecmp(name.c_str() + name.size() - WindowsSuffix.size(), WindowsSuffix.data()) == 0)
        name.replace(name.size() - WindowsSuffix.size(), WindowsSuffix.size(), SharedLibrarySuffix);
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return nullptr;
    return static_cast<HMODULE>(dlopen((folder + name).c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule == nullptr || lpProcName == nullptr)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(hModule, lpProcName));
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (hLibModule == nullptr)
        return FALSE;
    return dlclose(hLibModule) == 0 ? TRUE : FALSE;
}
