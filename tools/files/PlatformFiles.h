// The few file calls that differ between Linux and Windows, one implementation
// per system, chosen in CMake: PlatformFilesPosix.cpp and PlatformFilesWindows.cpp.
// Each sets errno on a failure.
#pragma once

#include <cstdio>
#include <string>

// Creates a new temporary file beside path (named path + ".tmp-" and a unique
// tail), open for binary writing, with the permissions a plain new file gets.
// Null when it cannot; temporaryPath is its name either way.
std::FILE* OpenTemporaryBeside(const std::string& path, std::string& temporaryPath);

// Renames from onto to, replacing a file already there, in one step.
bool MoveOnto(const std::string& from, const std::string& to);

// Makes a folder; its parent must exist.
bool MakeFolder(const std::string& path);

// Writes one byte without taking the stream's lock, for writers that put out
// millions of bytes one at a time from one thread.
inline int PutByteUnlocked(int byte, std::FILE* stream)
{
#ifdef _WIN32
    return _putc_nolock(byte, stream);
#else
    return putc_unlocked(byte, stream);
#endif
}
