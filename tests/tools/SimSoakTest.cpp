// The soak run of tankflow-sim: 20 000 frames of a seeded random key script in
// which every key is pressed many times, some held for several frames. Every value
// must stay finite, the tool must exit 0, and its anonymous resident memory (heap
// and arrays, where a leak shows), sampled from /proc while it runs, must not grow
// once the first frames are done. File-backed pages are left out: code runs for the
// first time late in the run (a writer, a rare key) and pages in without any leak.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ScratchFolder.h"
#include "SimProcess.h"
#include "VtkXmlReader.h"

namespace {

constexpr int Frames = 20000;

// Presses at random frames, each held for 1 to 4 frames; Z less often, so that
// the flow builds up between resets.
std::string RandomKeyScript(std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> frame(0, Frames - 5);
    std::uniform_int_distribution<int> hold(1, 4);
    std::set<std::pair<int, char>> downs;
    for (const auto& [letter, presses] : {std::pair{'Z', 40}, {'X', 150}, {'C', 150}, {'V', 150}, {'B', 150}}) {
        for (int p = 0; p < presses; ++p) {
            const int start = frame(random);
            for (int f = start, end = start + hold(random); f < end; ++f) downs.insert({f, letter});
        }
    }
    std::string script;
    for (const auto& [f, letter] : downs) {
        if (!script.empty())
            script += ',';
        script.append(1, letter).append(1, '@').append(std::to_string(f));
    }
    return script;
}

struct Resident {
    long total = -1;      // VmRSS, KiB
    long anonymous = -1;  // RssAnon, KiB
};

// Resident memory of a running process; -1 once it has exited.
Resident ResidentKiB(pid_t pid)
{
    std::string path = "/proc/";
    path.append(std::to_string(pid)).append("/status");
    std::ifstream status(path);
    Resident resident;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            resident.total = std::stol(line.substr(6));
        if (line.rfind("RssAnon:", 0) == 0)
            resident.anonymous = std::stol(line.substr(8));
    }
    return resident.anonymous < 0 ? Resident{} : resident;
}

long Largest(std::vector<Resident>::const_iterator first, std::vector<Resident>::const_iterator last,
             long Resident::*field)
{
    long largest = 0;
    for (; first != last; ++first) largest = std::max(largest, (*first).*field);
    return largest;
}

TEST(SimSoakTest, TwentyThousandFramesStayFiniteInSteadyMemory)
{
    ScratchFolder folder;
    const std::string script = RandomKeyScript(20261212);
    SimProcess sim({"--frames", std::to_string(Frames), "--keys", script, "--vtk", folder / "soak.vti", "--every",
                    "2500", "--particles", folder / "soak.csv"},
                   folder.path);
    std::vector<Resident> samples;
    for (Resident resident; (resident = ResidentKiB(sim.Pid())).anonymous >= 0;) {
        samples.push_back(resident);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const SimResult result = sim.Wait();

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("frames         20000\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("non-finite     0 values\n"), std::string::npos) << result.out;
    const std::string csv = ReadWholeFile(folder / "soak.csv");
    EXPECT_EQ(LineCount(csv), 65537);
    EXPECT_EQ(csv.find("nan"), std::string::npos);
    EXPECT_EQ(csv.find("inf"), std::string::npos);
    EXPECT_EQ(folder.Entries().size(), 10u);  // 8 images, the collection, the tracers

    // The run takes tens of seconds: enough samples to compare its first part with
    // its second half.
    ASSERT_GE(samples.size(), 40u);
    const std::size_t n = samples.size();
    const auto earlyFirst = samples.cbegin() + n / 10, earlyLast = samples.cbegin() + n / 4;
    const long early = Largest(earlyFirst, earlyLast, &Resident::anonymous);
    const long late = Largest(samples.cbegin() + n / 2, samples.cend(), &Resident::anonymous);
    // The grid's two buffers and fields (3.4 MB) and the tracers (2.3 MB) are resident.
    EXPECT_GT(early, 5 * 1024) << "samples before the arrays were touched";
    EXPECT_LE(late, early + 64) << "anonymous resident KiB grew from " << early << " to " << late;
    // Writing the outputs at the end needs no large buffer either.
    const long earlyTotal = Largest(earlyFirst, earlyLast, &Resident::total);
    EXPECT_LE(result.peakRssKiB, earlyTotal + 1024) << "peak resident KiB " << result.peakRssKiB;
    std::printf("anonymous resident KiB: early %ld, late %ld; resident %ld, peak %ld; %zu samples\n", early, late,
                earlyTotal, result.peakRssKiB, n);
}

}  // namespace
