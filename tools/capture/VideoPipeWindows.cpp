// No videos on Windows: the pipe to ffmpeg is a Linux thing (posix_spawn, a
// pipe on standard input), and the images are what the Windows build is for.
#include "VideoPipe.h"

std::string FindVideoEncoder(std::string& missing)
{
    missing = "videos are made on Linux only (through ffmpeg)";
    return {};
}

VideoPipe::~VideoPipe() = default;

bool VideoPipe::Start(const std::string&, const std::string&, int, int, const std::string&, std::string& error)
{
    error = "videos are made on Linux only (through ffmpeg)";
    return false;
}

bool VideoPipe::Write(const BackBufferImage&, std::string& error)
{
    error = "videos are made on Linux only (through ffmpeg)";
    return false;
}

bool VideoPipe::Finish(std::string& error)
{
    error = "videos are made on Linux only (through ffmpeg)";
    return false;
}
