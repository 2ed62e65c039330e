// Modules loaded at run time. A module name "x.dll" stands for the file x.dll
// (Windows) or x.so (Linux) in the running executable's own folder: nothing else
// is searched, so no library of the same name elsewhere on the system can be
// loaded in its place (ModuleLoader.h does the loading).
#include "ModuleLoader.h"
#include "Win32.h"

#include <string>
#include <string_view>
#include <strings.h>

namespace {

constexpr std::string_view WindowsSuffix = ".dll";

}  // namespace

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    if (lpModuleName != nullptr)
        return nullptr;  // only the process's own module is asked for
    static void* const self = ProcessModule();
    return static_cast<HMODULE>(self);
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (lpLibFileName == nullptr)
        return nullptr;
    std::string name = lpLibFileName;
    // A bare file name only: a path would reach outside the executable's folder.
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos)
        return nullptr;
    if (name.size() > WindowsSuffix.size() &&
        strcasecmp(name.c_str() + name.size() - WindowsSuffix.size(), WindowsSuffix.data()) == 0)
        name.replace(name.size() - WindowsSuffix.size(), WindowsSuffix.size(), ModuleSuffix);
    return static_cast<HMODULE>(OpenModuleBesideExecutable(name));
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule == nullptr || lpProcName == nullptr)
        return nullptr;
    return ModuleEntryPoint(hModule, lpProcName);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (hLibModule == nullptr)
        return FALSE;
    return CloseModule(hLibModule) ? TRUE : FALSE;
}
