// Parsing tankflow-sim's command line.
#include "SimOptions.h"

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

bool CheckParticlePath(const std::string& path, ParticleFormat& format, std::string& error)
{
    if (EndsWith(path, ".csv")) {
        format = ParticleFormat::Csv;
    } else if (EndsWith(path, ".vtp")) {
        format = ParticleFormat::PolyData;
    } else {
        error = "--particles needs a file name ending in .csv or .vtp, not \"" + path + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool ParseSimOptions(const std::vector<std::string>& arguments, SimOptions& options, std::string& error)
{
    options = SimOptions{};
    std::optional<std::string> frames, keys, vtk, particles, every;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::optional<std::string>* slot = name == "--frames"      ? &frames
                                           : name == "--keys"      ? &keys
                                           : name == "--vtk"       ? &vtk
                                           : name == "--particles" ? &particles
                                           : name == "--every"     ? &every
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

    if (frames && !ParseCountOption("--frames", *frames, options.frames, error))
        return false;
    if (every && !ParseCountOption("--every", *every, options.every, error))
        return false;
    if (vtk) {
        if (!EndsWith(*vtk, ".vti")) {
            error = "--vtk needs a file name ending in .vti, not \"" + *vtk + "\"";
            return false;
        }
        options.vtkPath = *vtk;
    } else if (every) {
        error = "--every needs --vtk";
        return false;
    }
    if (particles) {
        if (!CheckParticlePath(*particles, options.particleFormat, error))
            return false;
        options.particlesPath = *particles;
    }
    return !keys || options.keys.Parse(*keys, options.frames, error);
}
