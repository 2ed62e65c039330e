// Parsing tankflow-sim's command line.
#include "SimOptions.h"

#include <optional>
#include <string_view>

#include "CommandLine.h"

namespace {

bool CheckParticlePath(const std::string& path, ParticleFormat& format, std::string& error)
{
    // The extension selects the format; any other name is an error that quotes the path.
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
    // Resetting first means every option not given keeps its default.
    options = SimOptions{};
    // The values are kept as text until all arguments are read, then checked in this fixed order,
    // whatever their order on the command line.
    std::optional<std::string> frames, keys, vtk, particles, every, watch;
    const FlagOption flags[] = {
        {"--quiet", &options.quiet},
        {"--help",    &options.help},
        {"-h",        &options.help},
        {"--version", &options.version},
    };
    const ValueOption values[] = {
        {"--frames",    &frames},
        {"--keys",      &keys},
        {"--vtk",       &vtk},
        {"--particles", &particles},
        {"--every",     &every},
        {"--watch",     &watch},
    };
    if (!ReadOptions(arguments, flags, values, error))
        return false;

    if (frames && !ParseCountOption("--frames", *frames, options.frames, error))
        return false;
    if (every && !ParseCountOption("--every", *every, options.every, error))
        return false;
    if (watch && !ParseCountOption("--watch", *watch, options.watch, error))
        return false;
    // --vtk without --every is allowed; --every without --vtk is not.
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
    // The keys are parsed last because Parse is given options.frames, which must already hold the
    // --frames value. Without --keys the script stays empty.
    return !keys || options.keys.Parse(*keys, options.frames, error);
}
