// Finding a program the way a shell does, in the folders of PATH.
#pragma once

#include <string>

// The path of an executable file named name in a folder of PATH (an empty entry
// is the current folder); empty when there is none.
std::string FindOnPath(const std::string& name);
