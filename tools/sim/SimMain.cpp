// tankflow-sim: the program's simulation without a window, its keys from a script,
// its field and tracers written for ParaView. Exit codes: 0 done, 1 no memory for
// the simulation, 2 a bad argument or a file that cannot be written, 3 the flow
// turned non-finite (the outputs then hold that frame).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "CommandLine.h"
#include "FieldExport.h"
#include "FieldSeries.h"
#include "FlowMeasures.h"
#include "ParticleExport.h"
#include "ProgressLine.h"
#include "SimOptions.h"
#include "SimRun.h"
#include "SimSummary.h"
#include "Simulation.h"
#include "WatchLine.h"

namespace {

// Exit code 0 means success; ExitBadArgument also covers outputs that cannot be written.
constexpr int ExitNoMemory = 1;
constexpr int ExitBadArgument = 2;
constexpr int ExitNonFinite = 3;

// It prints the message with the program's prefix on standard error and returns the code, so
// callers can write return Fail(...).
int Fail(const std::string& message, int exitCode)
{
    std::fprintf(stderr, "tankflow-sim: %s\n", message.c_str());
    return exitCode;
}

// Draws the progress and writes the series images as the frames go by.
class RunObserver : public FrameObserver {
public:
    // With --quiet, ProgressLine gets a null stream and draws nothing. A series exists only when
    // --every is nonzero, which option parsing allows only together with --vtk.
    RunObserver(const SimOptions& options)
        : options(options), progress(options.quiet ? nullptr : stderr)
    {
        if (options.every != 0)
            series.emplace(options.vtkPath);
    }

    bool AfterFrame(const RunTotals& totals) override
    {
        progress.Update(totals.framesDone, options.frames);
        // frame is the zero-based index of the frame just done. With --watch 100 and 250 frames,
        // lines come for frames 0, 100 and 200, and 249 after the last.
        const int frame = totals.framesDone - 1;
        if (options.watch != 0 && (frame % options.watch == 0 || totals.framesDone == options.frames)) {
            // Clearing first keeps the watch line from being printed over the progress line.
            progress.Clear();
            PrintWatchLine(frame, LargestSpeed(fluidFlow));
        }
        // A failed series write returns false, which stops RunFrames; the message stays in error.
        if (series && totals.framesDone % options.every == 0)
            return series->Write(fluidFlow, totals.framesDone, error);
        return true;
    }

    // The outputs of the last frame done; a series gets it unless it has it already.
    bool WriteLastFrame(int framesDone)
    {
        progress.Clear();
        if (series) {
            // With --every 100 and 600 frames the series has already written frame 600, so it is
            // not written twice.
            if (series->LastFramesDone() != framesDone && !series->Write(fluidFlow, framesDone, error))
                return false;
        } else if (!options.vtkPath.empty() && !WriteFieldImage(options.vtkPath, fluidFlow, error)) {
            return false;
        }
        // particleFormat stays None when --particles is absent, so no tracer file is written.
        switch (options.particleFormat) {
        case ParticleFormat::Csv: return WriteParticlesCsv(options.particlesPath, particleAdvection, error);
        case ParticleFormat::PolyData: return WriteParticlesPolyData(options.particlesPath, particleAdvection, error);
        case ParticleFormat::None: return true;
        }
        return true;
    }

    // series and error are public so Run can read error after RunFrames.
    std::optional<FieldSeries> series;
    std::string error;

private:
    // This is a reference: the options must outlive the observer, as they do in Run.
    const SimOptions& options;
    ProgressLine progress;
};

// Every output path is checked before the simulation is created, so a bad path fails before a long
// run. With a series, the collection file's path is the one checked.
bool CheckOutputs(const SimOptions& options, std::string& error)
{
    std::vector<std::string> paths;
    if (!options.vtkPath.empty())
        paths.push_back(options.every != 0 ? FieldSeries(options.vtkPath).CollectionPath() : options.vtkPath);
    if (!options.particlesPath.empty())
        paths.push_back(options.particlesPath);
    for (const std::string& path : paths) {
        if (!CheckWritable(path, error))
            return false;
    }
    return true;
}

int Run(const SimOptions& options)
{
    std::string error;
    if (!CreateSimulation(error))
        return Fail(error, ExitNoMemory);

    SimSummary summary;
    summary.cellCount = fluidFlow.nx * fluidFlow.ny * fluidFlow.nz;
    summary.particleCount = particleAdvection.count;
    summary.initialMass = LatticeMass(fluidFlow);

    RunObserver observer(options);
    summary.totals = RunFrames(options.keys, options.frames, &observer);
    // A non-empty error means a series write failed during the frames. Otherwise the last-frame
    // outputs are written, even after a non-finite stop, so the files hold that frame. Both
    // failures exit with code 2.
    if (!observer.error.empty() || !observer.WriteLastFrame(summary.totals.framesDone))
        return Fail(observer.error, ExitBadArgument);

    summary.finalMass = LatticeMass(fluidFlow);
    summary.largestSpeed = LargestSpeed(fluidFlow);
    summary.nonFiniteCount = CountNonFinite(fluidFlow, particleAdvection);
    if (!options.quiet)
        std::fputs(FormatSummary(summary).c_str(), stdout);

    const RunTotals& totals = summary.totals;
    // The non-finite exit comes only after the outputs and the summary are written.
    if (totals.firstNonFiniteFrame >= 0) {
        return Fail("the flow turned non-finite in frame " + std::to_string(totals.firstNonFiniteFrame) + " (" +
                        std::to_string(totals.nonFiniteCount) + " values)",
                    ExitNonFinite);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    std::string error;
    // The vector starts at argv + 1, leaving out the program's name.
    if (!ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
        return Fail(error + " (see --help)", ExitBadArgument);
    if (options.help) {
        std::fputs(SimUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(VersionLine("tankflow-sim").c_str(), stdout);
        return 0;
    }
    if (!CheckOutputs(options, error))
        return Fail(error, ExitBadArgument);
    // Run's result is kept so that ReleaseSimulation runs before main returns it.
    const int exitCode = Run(options);
    ReleaseSimulation();
    return exitCode;
}
