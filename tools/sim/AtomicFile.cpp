// Temporary file, then rename: the one way every output of tankflow-sim is written.
#include "AtomicFile.h"

#include "PlatformFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string Failure(const std::string& path, int errorNumber)
{
    // An errno of 0, left by a failure that set none, is reported as EIO rather than as no error.
    return "cannot write \"" + path + "\": " + std::strerror(errorNumber != 0 ? errorNumber : EIO);
}

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const std::function<void(std::FILE*)>& write, std::string& error)
{
    std::string temporaryPath;
    std::FILE* stream = OpenTemporaryBeside(path, temporaryPath);
    if (stream == nullptr) {
        error = Failure(path, errno);
        return false;
    }
    // errno is cleared so that the errorNumber read after the flush comes only from this write.
    errno = 0;
    write(stream);
    bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    int errorNumber = errno;
    // fclose runs even after a failed write, so the stream is always freed. Its errno is used only
    // when nothing failed before it, which keeps the first cause.
    if (std::fclose(stream) != 0 && written) {
        written = false;
        errorNumber = errno;
    }
    if (written && MoveOnto(temporaryPath, path))
        return true;
    // Here written means the rename failed, so its errno is the cause.
    if (written)
        errorNumber = errno;
    std::remove(temporaryPath.c_str());
    error = Failure(path, errorNumber);
    return false;
}

bool CheckWritable(const std::string& path, std::string& error)
{
    // A folder at path would let the temporary file open beside it but make the final rename fail,
    // so it is reported at once.
    if (IsFolder(path)) {
        error = Failure(path, EISDIR);
        return false;
    }
    std::string temporaryPath;
    std::FILE* stream = OpenTemporaryBeside(path, temporaryPath);
    if (stream == nullptr) {
        error = Failure(path, errno);
        return false;
    }
    // The probe file is removed straight away: only whether it could be made matters.
    std::fclose(stream);
    std::remove(temporaryPath.c_str());
    return true;
}
