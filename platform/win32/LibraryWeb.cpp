// Modules in the browser, where nothing is loaded at run time: the modules are
// linked into the program, and LoadLibraryA finds them by file name (case
// ignored, as Windows does) in the table of linked modules (Win32Web.h);
// GetProcAddress looks up their entry points there.
#include "Win32Web.h"

#include <cstring>
#include <strings.h>

struct Win32Module {
    const Win32LinkedModule* linked;  // null for the program itself
};

namespace {

Win32Module program{nullptr};
Win32Module direct3D9{&LinkedDirect3D9Module};
Win32Module* const linkedModules[] = {&direct3D9};

}  // namespace

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    return lpModuleName == nullptr ? &program : nullptr;  // only the process's own module is asked for
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    if (lpLibFileName == nullptr)
        return nullptr;
    for (Win32Module* module : linkedModules) {
        if (strcasecmp(module->linked->fileName, lpLibFileName) == 0)
            return module;
    }
    return nullptr;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (hModule == nullptr || hModule->linked == nullptr || lpProcName == nullptr)
        return nullptr;
    for (const Win32LinkedExport* entry = hModule->linked->exports; entry->name != nullptr; ++entry) {
        if (std::strcmp(entry->name, lpProcName) == 0)
            return entry->address;
    }
    return nullptr;
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    return hLibModule != nullptr && hLibModule->linked != nullptr ? TRUE : FALSE;
}
