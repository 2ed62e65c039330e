// The d3d9.so beside the running test program, loaded as the renderer loads it:
// through the window layer's LoadLibraryA, which looks in the executable's folder.
#include "Direct3DModule.h"

#include <dlfcn.h>

#include <cstdio>

Direct3DCreate9Function LoadDirect3DCreate9()
{
    static Direct3DCreate9Function create = [] {
        HMODULE module = LoadLibraryA("d3d9.dll");
        if (module == nullptr) {
            // LoadLibraryA's last call was the dlopen that failed.
            const char* reason = dlerror();
            std::fprintf(stderr, "d3d9.so: %s\n", reason != nullptr ? reason : "not found beside the executable");
            return Direct3DCreate9Function{};
        }
        return reinterpret_cast<Direct3DCreate9Function>(GetProcAddress(module, "Direct3DCreate9"));
    }();
    return create;
}
