// GL error checking: reports every pending GL error after a device call in debug
// builds (GLCheckDebug.cpp) and costs nothing in optimised ones (GLCheckRelease.cpp);
// CMake picks the file.
#pragma once

// where: the Direct3D call that just issued GL commands, for the message.
void CheckGLErrors(const char* where);
