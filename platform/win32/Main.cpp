// The process's entry point: calls the application's WinMain as Windows would and
// returns its result as the exit code.
#include "Win32.h"
#include "WindowHost.h"

#include <string>

int main(int argc, char** argv)
{
    // WinMain's command line is the arguments after the program name, joined by blanks.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    StopHostVideo();
    return exitCode;
}
