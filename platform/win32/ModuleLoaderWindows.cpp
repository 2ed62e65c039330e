// Modules through the Windows loader, always by full path: the folder comes
// from GetModuleFileNameW of the executable, so the loader's search order (the
// current folder, PATH, the system folder) never comes into it.
#include "ModuleLoader.h"

#include <windows.h>

const std::string_view ModuleSuffix = ".dll";

namespace {

// The folder of the running executable, with a trailing backslash; empty when unknown.
std::wstring ExecutableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // truncated: a long path
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return {};
    path.erase(slash + 1);
    return path;
}

}  // namespace

void* OpenModuleBesideExecutable(const std::string& fileName)
{
    std::wstring path = ExecutableFolder();
    if (path.empty())
        return nullptr;
    // The name is ASCII or UTF-8 here ("d3d9.dll"): widened as UTF-8.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName.data(),
                                           static_cast<int>(fileName.size()), nullptr, 0);
    if (length <= 0)
        return nullptr;
    const std::size_t folderLength = path.size();
    path.resize(folderLength + static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName.data(), static_cast<int>(fileName.size()),
                        path.data() + folderLength, length);
    // LOAD_WITH_ALTERED_SEARCH_PATH: the module's own imports are looked for in
    // its folder first, as the executable's are.
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* ProcessModule()
{
    return GetModuleHandleW(nullptr);
}

ModuleEntry ModuleEntryPoint(void* module, const char* name)
{
    return reinterpret_cast<ModuleEntry>(GetProcAddress(static_cast<HMODULE>(module), name));
}

bool CloseModule(void* module)
{
    return FreeLibrary(static_cast<HMODULE>(module)) != 0;
}
