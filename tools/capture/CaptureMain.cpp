// tankflow-capture: the demo itself, run without a display for a given number of
// frames with scripted keys and drags, its back buffer written as PNG images and,
// through ffmpeg, as a video. Exit codes: 0 done, 2 a bad argument, an output that
// cannot be written, a demo that does not come up, or no ffmpeg for --video (the
// images are written all the same).
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "CommandLine.h"
#include "CaptureOptions.h"
#include "CaptureRun.h"
#include "HeadlessDisplay.h"
#include "PlatformFiles.h"
#include "RunApplication.h"
#include "VideoPipe.h"

namespace {

constexpr int ExitFailure = 2;
constexpr int DemoFramesPerSecond = 60;  // the demo presents once per vertical blank

int Fail(const std::string& message)
{
    std::fprintf(stderr, "tankflow-capture: %s\n", message.c_str());
    return ExitFailure;
}

// The folder is made when missing (its parent must exist); images must be
// creatable in it.
bool CheckOutputs(const CaptureOptions& options, std::string& error)
{
    if (options.outIsFolder) {
        struct stat status {};
        if (stat(options.outPath.c_str(), &status) != 0 && !MakeFolder(options.outPath)) {
            error = "cannot make the folder \"" + options.outPath + "\": " + std::strerror(errno);
            return false;
        }
        if (stat(options.outPath.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
            error = "\"" + options.outPath + "\" is not a folder (an image file needs a name ending in .png)";
            return false;
        }
        if (!CheckWritable(options.outPath + "/frame_000000.png", error))
            return false;
    } else if (!CheckWritable(options.outPath, error)) {
        return false;
    }
    return options.videoPath.empty() || CheckWritable(options.videoPath, error);
}

int Capture(const CaptureOptions& options)
{
    std::string error;
    if (!CheckOutputs(options, error))
        return Fail(error);
    std::string noVideo;
    const std::string ffmpeg = options.videoPath.empty() ? std::string() : FindVideoEncoder(noVideo);

    HeadlessDisplay display;
    if (!display.Start(error))
        return Fail(error);

    VideoPipe video;
    const bool withVideo = !ffmpeg.empty();
    if (withVideo && !video.Start(ffmpeg, options.videoPath, ClientWidth, ClientHeight,
                                  std::to_string(DemoFramesPerSecond) + "/" + std::to_string(options.every), error))
        return Fail(error);

    CaptureRun run(options, withVideo ? &video : nullptr);
    // SDL is left running until the process ends (see HeadlessDisplay).
    const bool ran = run.Run(error);
    if (!ran)
        return Fail(error);
    if (withVideo && !video.Finish(error))
        return Fail(error);
    if (!options.videoPath.empty() && !withVideo)
        return Fail(noVideo + ", so no video \"" + options.videoPath + "\"; the images are written");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef SIGPIPE
    // A video pipe whose ffmpeg has died must fail a write, not end the process.
    signal(SIGPIPE, SIG_IGN);
#endif
    CaptureOptions options;
    std::string error;
    if (!ParseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return Fail(error + " (see --help)");
    if (options.help) {
        std::fputs(CaptureUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(VersionLine("tankflow-capture").c_str(), stdout);
        return 0;
    }
    return Capture(options);
}
