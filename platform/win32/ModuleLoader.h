// What LoadLibraryA and its companions take from the operating system, one
// implementation per system, chosen in CMake: ModuleLoaderDl.cpp (dlopen, on
// Linux) and ModuleLoaderWindows.cpp (the Windows loader). Plain types only:
// the Windows file includes the real <windows.h>, which must never meet Win32.h.
#pragma once

#include <string>
#include <string_view>

// The file name suffix of a module on this system; "x.dll" is asked for as
// "x" + ModuleSuffix.
extern const std::string_view ModuleSuffix;

using ModuleEntry = void (*)();

// Loads the module of that file name from the running executable's own folder,
// by its full path, and nowhere else; null when it cannot.
void* OpenModuleBesideExecutable(const std::string& fileName);
// The process's own module.
void* ProcessModule();
// An exported entry point of a module; null when it has none of that name.
ModuleEntry ModuleEntryPoint(void* module, const char* name);
bool CloseModule(void* module);
