// Linked into a failure-path program in place of the D3DX9 library's profiling
// opt-out (a no-op there), so that the call shows in the fake d3d9 module's log,
// in its place among the module's own calls.
#include <cstdio>
#include <cstdlib>

#include "d3dx9.h"

void D3DPERF_SetOptions(DWORD dwOptions)
{
    const char* path = std::getenv("TANKFLOW_FAKE_D3D9_LOG");
    if (path == nullptr)
        return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "D3DPERF_SetOptions %u\n", dwOptions);
        std::fclose(file);
    }
}
