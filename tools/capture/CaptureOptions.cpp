// Parsing tankflow-capture's command line.
#include "CaptureOptions.h"

#include <optional>
#include <string_view>

#include "WholeNumber.h"

namespace {

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool ParseCountOption(std::string_view name, const std::string& value, int& count, std::string& error)
{
    if (!ParseWholeNumber(value, count) || count < 1) {
        error = std::string(name) + " takes a whole number from 1 to 2147483647, not \"" + value + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool ParseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions& options, std::string& error)
{
    options = CaptureOptions{};
    std::optional<std::string> frames, keys, drag, every, out, video;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::optional<std::string>* slot = name == "--frames"  ? &frames
                                           : name == "--keys"  ? &keys
                                           : name == "--drag"  ? &drag
                                           : name == "--every" ? &every
                                           : name == "--out"   ? &out
                                           : name == "--video" ? &video
                                                               : nullptr;
        if (slot == nullptr) {
            error = argument.starts_with("-") ? "unknown option \"" + name + "\""
                                              : "unexpected argument \"" + argument + "\"";
            return false;
        }
        if (slot->has_value()) {
            error = name + " is given twice";
            return false;
        }
        if (equals != std::string::npos) {
            *slot = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            *slot = arguments[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
    }
    if (options.help)
        return true;

    if (frames && !ParseCountOption("--frames", *frames, options.frames, error))
        return false;
    if (every && !ParseCountOption("--every", *every, options.every, error))
        return false;
    if (!out || out->empty()) {
        error = "--out PATH is needed: a file ending in .png or a folder";
        return false;
    }
    options.outPath = *out;
    options.outIsFolder = !EndsWith(*out, ".png");
    if (video) {
        if (!EndsWith(*video, ".mp4") && !EndsWith(*video, ".webm")) {
            error = "--video needs a file name ending in .mp4 or .webm, not \"" + *video + "\"";
            return false;
        }
        options.videoPath = *video;
    }
    if (keys && !options.keys.Parse(*keys, options.frames, error))
        return false;
    return !drag || options.drags.Parse(*drag, options.frames, error);
}
