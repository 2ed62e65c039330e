// Running ffmpeg behind a pipe.
#include "VideoPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommandLine.h"
#include "FindOnPath.h"
#include "SpawnProgram.h"

std::string FindVideoEncoder(std::string& missing)
{
    // An empty result comes with missing set to a one-line reason.
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty())
        missing = "ffmpeg is not installed";
    return ffmpeg;
}

VideoPipe::~VideoPipe()
{
    // The pipe and the process are still set here only when Finish did not run. The unfinished
    // temporary file is then removed as well.
    if (pipe != nullptr)
        std::fclose(pipe);
    if (process > 0) {
        kill(process, SIGKILL);
        waitpid(process, nullptr, 0);
    }
    if (!temporaryPath.empty())
        unlink(temporaryPath.c_str());
}

bool VideoPipe::Start(const std::string& ffmpeg, const std::string& target, int width, int height,
                      const std::string& framesPerSecond, std::string& error)
{
    path = target;
    const bool webm = EndsWith(target, ".webm");
    // Created first, so that the name is ours; ffmpeg overwrites it (-y).
    std::string temporary = target + ".tmp-XXXXXX";
    // mkstemp replaces the XXXXXX in place, so temporary ends up naming the file it created.
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        error = "cannot write \"" + target + "\": " + std::strerror(errno);
        return false;
    }
    // The umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = umask(0);
    umask(mask);
    // mkstemp creates the file as 0600. With a umask of 022, this call makes it 0644.
    fchmod(descriptor, 0666 & ~mask);  // the permissions a plain new file gets
    close(descriptor);
    temporaryPath = temporary;

    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // ffmpeg reads raw BGRA frames of width × height at the given rate from its standard input and
    // converts them to yuv420p.
    std::vector<std::string> arguments = {
        ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "bgra", "-s", size, "-framerate", framesPerSecond, "-i", "pipe:0",
        "-pix_fmt", "yuv420p",
    };
    // A .webm target gets VP9 at constant quality; any other target, .mp4 by the options' check,
    // gets H.264.
    for (const char* argument : webm ? std::vector<const char*>{"-c:v", "libvpx-vp9", "-b:v", "0", "-crf", "32", "-f", "webm"}
                                     : std::vector<const char*>{"-c:v", "libx264", "-crf", "20", "-f", "mp4"})
        arguments.emplace_back(argument);
    arguments.push_back(temporaryPath);
    int ends[2];
    // O_CLOEXEC keeps both ends out of the child except the copy made onto stdin. Without it,
    // ffmpeg could hold the write end open and never see the end of its input.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    const int spawned = SpawnProgram(arguments, actions, process);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end.
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        process = -1;
        error = "cannot start \"" + ffmpeg + "\": " + std::strerror(spawned);
        return false;
    }
    pipe = fdopen(ends[1], "wb");
    if (pipe == nullptr) {
        close(ends[1]);
        error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool VideoPipe::Write(const BackBufferImage& image, std::string& error)
{
    if (pipe == nullptr)
        return false;
    // Each pixel is written as its four bytes in memory, so one frame is width × height × 4 bytes,
    // as the rawvideo size given to ffmpeg expects.
    const std::size_t bytes = image.pixels.size() * sizeof(std::uint32_t);
    if (std::fwrite(image.pixels.data(), 1, bytes, pipe) != bytes) {
        error = "ffmpeg stopped taking frames for \"" + path + "\"";
        return false;
    }
    return true;
}

bool VideoPipe::Finish(std::string& error)
{
    // Closing the pipe flushes the last frames and gives ffmpeg the end of its input, after which
    // it finishes the file.
    bool written = pipe != nullptr && std::fclose(pipe) == 0;
    pipe = nullptr;
    int status = 0;
    // Success needs both a clean close and an ffmpeg exit status of 0.
    if (process > 0 && waitpid(process, &status, 0) == process)
        written = written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    else
        written = false;
    process = -1;
    // The target is renamed only once complete, so it is written whole or not at all. On failure
    // temporaryPath stays set, and the destructor removes the file.
    if (written && std::rename(temporaryPath.c_str(), path.c_str()) == 0) {
        temporaryPath.clear();
        return true;
    }
    error = "ffmpeg could not make \"" + path + "\"";
    return false;
}
