// Writing a file so that it appears whole or not at all: the bytes go to a
// temporary file in the target's own folder, which is renamed onto the target only
// once every byte is written. A failure removes the temporary file and leaves an
// earlier file of the target's name as it was.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// write puts the file's bytes into the stream; its write errors are caught here.
// On a failure the result is false and error is one line naming the file.
bool WriteFileAtomically(const std::string& path, const std::function<void(std::FILE*)>& write, std::string& error);

// Whether path can be written at all: its folder takes a new file and path is not
// a folder. Checked before a long run rather than after it.
bool CheckWritable(const std::string& path, std::string& error);
