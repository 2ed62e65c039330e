// How the module marks the few functions it exports: everything else stays
// inside it. A shared object hides what is not marked visible (the module is
// built with hidden visibility); a Windows DLL exports only what is marked for
// export.
#pragma once

#ifdef _WIN32
#define D3D9_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define D3D9_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
