// A video made by ffmpeg from frames piped to it raw (BGRA, 8 bits a channel,
// which is A8R8G8B8 as it lies in memory). ffmpeg writes a temporary file beside
// the target, renamed onto it only when ffmpeg has finished without fault.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

#include "BackBufferImage.h"

// The encoder Start runs: ffmpeg's path on PATH. Empty when there is none, with
// why in missing ("ffmpeg is not installed"; on Windows, where videos are not
// made, saying so).
std::string FindVideoEncoder(std::string& missing);

class VideoPipe {
public:
    VideoPipe() = default;
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;
    // Kills a running ffmpeg and removes its temporary file.
    ~VideoPipe();

    // Starts `ffmpeg` (a path) writing path (.mp4: H.264, .webm: VP9) from frames of
    // width × height at framesPerSecond. False with error set on a failure.
    bool Start(const std::string& ffmpeg, const std::string& path, int width, int height,
               const std::string& framesPerSecond, std::string& error);
    // False, with error set, once ffmpeg stops taking frames.
    bool Write(const BackBufferImage& image, std::string& error);
    // Closes the pipe, waits for ffmpeg and renames its file onto the target.
    bool Finish(std::string& error);

private:
    std::FILE* pipe = nullptr;
    pid_t process = -1;
    std::string path;
    std::string temporaryPath;
};
