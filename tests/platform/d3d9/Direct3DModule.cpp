// The d3d9.so beside the running test program, loaded as the renderer loads it.
#include "Direct3DModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

Direct3DCreate9Function LoadDirect3DCreate9()
{
    static Direct3DCreate9Function create = [] {
        char path[PATH_MAX] = {};
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        std::string folder(path, length > 0 ? static_cast<std::size_t>(length) : 0);
        folder.resize(folder.rfind('/') + 1);
        void* module = dlopen((folder + "d3d9.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            std::fprintf(stderr, "d3d9.so: %s\n", dlerror());
            return Direct3DCreate9Function{};
        }
        return reinterpret_cast<Direct3DCreate9Function>(dlsym(module, "Direct3DCreate9"));
    }();
    return create;
}
