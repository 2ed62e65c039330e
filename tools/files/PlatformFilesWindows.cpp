// Temporary files, renames and folders on Windows. The C runtime's rename fails
// when the target exists, so the rename is MoveFileExA's, which replaces it; a
// new file there takes its permissions from its folder, so there are none to set.
#include "PlatformFiles.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <direct.h>
#include <io.h>

std::FILE* OpenTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    temporaryPath = path + ".tmp-XXXXXX";
    const int descriptor = mkstemp(temporaryPath.data());  // opened in binary mode
    if (descriptor < 0)
        return nullptr;
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        const int saved = errno;
        _close(descriptor);
        _unlink(temporaryPath.c_str());
        errno = saved;
    }
    return stream;
}

bool MoveOnto(const std::string& from, const std::string& to)
{
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:    errno = ENOENT; break;
    case ERROR_DISK_FULL:         errno = ENOSPC; break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:       errno = EEXIST; break;
    default:                      errno = EIO; break;
    }
    return false;
}

bool MakeFolder(const std::string& path)
{
    return _mkdir(path.c_str()) == 0;
}
