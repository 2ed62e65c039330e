// Parsing tankflow-capture's command line.
#include "CaptureOptions.h"

#include <optional>
#include <string_view>

#include "CommandLine.h"

// Resetting first means a failed or repeated parse keeps nothing from an earlier call. The
// defaults, such as 300 frames and every 1, come from the struct.
bool ParseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions& options, std::string& error)
{
    options = CaptureOptions{};
    // Each value stays empty unless its option appears. Only given options are checked below, and
    // an absent one keeps its default.
    std::optional<std::string> frames, keys, drag, every, out, video, watch;
    const FlagOption flags[] = {
        {"--help",    &options.help},
        {"-h",        &options.help},
        {"--version", &options.version},
    };
    const ValueOption values[] = {
        {"--frames", &frames},
        {"--keys",   &keys},
        {"--drag",   &drag},
        {"--every",  &every},
        {"--out",    &out},
        {"--video",  &video},
        {"--watch",  &watch},
    };
    if (!ReadOptions(arguments, flags, values, error))
        return false;
    // --help and --version end parsing before any check, so "--help" alone succeeds without --out.
    if (options.help || options.version)
        return true;

    if (frames && !ParseCountOption("--frames", *frames, options.frames, error))
        return false;
    if (every && !ParseCountOption("--every", *every, options.every, error))
        return false;
    if (watch && !ParseCountOption("--watch", *watch, options.watch, error))
        return false;
    if (!out || out->empty()) {
        error = "--out PATH is needed: a file ending in .png or a folder";
        return false;
    }
    options.outPath = *out;
    // Any path not ending in ".png" counts as a folder, for example "shots" or "shots/".
    options.outIsFolder = !EndsWith(*out, ".png");
    if (video) {
        if (!EndsWith(*video, ".mp4") && !EndsWith(*video, ".webm")) {
            error = "--video needs a file name ending in .mp4 or .webm, not \"" + *video + "\"";
            return false;
        }
        options.videoPath = *video;
    }
    // Keys and drags come last because their frames are checked against options.frames, which must
    // already hold the parsed --frames.
    if (keys && !options.keys.Parse(*keys, options.frames, error))
        return false;
    return !drag || options.drags.Parse(*drag, options.frames, error);
}
