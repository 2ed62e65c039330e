// Temporary files, renames and folders through POSIX, on Linux.
#include "PlatformFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::FILE* OpenTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    // mkstemp swaps the trailing six X's for a unique tail in place, so temporaryPath must be
    // writable and names the file that was made.
    temporaryPath = path + ".tmp-XXXXXX";
    const int descriptor = mkstemp(temporaryPath.data());
    if (descriptor < 0)
        return nullptr;
    // The umask can only be read by setting it, so it is set to 0 and put straight back. mkstemp
    // makes the file 0600, and the fchmod widens it to what a plain new file gets: a mask of 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    std::FILE* stream = fchmod(descriptor, 0666 & ~mask) == 0 ? fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        // close and unlink can overwrite errno, and callers report the errno of the failed fchmod
        // or fdopen.
        const int saved = errno;
        close(descriptor);
        unlink(temporaryPath.c_str());
        errno = saved;
    }
    return stream;
}

bool MoveOnto(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0;
}
