// Modules through dlopen. The executable's folder is that of /proc/self/exe,
// which the kernel gives with links resolved: the installed /usr/bin/tankflow,
// a link, loads from /usr/lib/tankflow where it points.
#include "ModuleLoader.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

const std::string_view ModuleSuffix = ".so";

namespace {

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

void* OpenModuleBesideExecutable(const std::string& fileName)
{
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return nullptr;
    return dlopen((folder + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* ProcessModule()
{
    return dlopen(nullptr, RTLD_LAZY);
}

ModuleEntry ModuleEntryPoint(void* module, const char* name)
{
    return reinterpret_cast<ModuleEntry>(dlsym(module, name));
}

bool CloseModule(void* module)
{
    return dlclose(module) == 0;
}
