// The soak run of tankflow-sim: 20 000 frames of a seeded random key script in
// which every key is pressed many times, some held for several frames. Every value
// must stay finite, the tool must exit 0, and its anonymous resident memory (heap
// and arrays, where a leak shows), which the tool reports every few hundred
// frames, must not grow once the first frames are done. File-backed pages are left
// out: code runs for the first time late in the run (a writer, a rare key) and
// pages in without any leak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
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

// Every SampleEvery frames and after the last, the tool prints its resident memory:
// the same frames are sampled on any machine, however fast.
constexpr int SampleEvery = 200;

struct Sample {
    int frame = -1;
    long total = -1;      // VmRSS, KiB
    long anonymous = -1;  // RssAnon, KiB
};

// The --watch lines of the tool's standard output, in order.
std::vector<Sample> WatchSamples(const std::string& out)
{
    std::vector<Sample> samples;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        Sample sample;
        float speed = 0;
        if (std::sscanf(line.c_str(), "frame %d VmRSS %ld kB RssAnon %ld kB speed %f", &sample.frame, &sample.total,
                        &sample.anonymous, &speed) == 4)
            samples.push_back(sample);
    }
    return samples;
}

// The largest of a field over the samples of frames first to last, both included.
long Largest(const std::vector<Sample>& samples, int first, int last, long Sample::*field)
{
    long largest = 0;
    for (const Sample& sample : samples)
        if (sample.frame >= first && sample.frame <= last)
            largest = std::max(largest, sample.*field);
    return largest;
}

TEST(SimSoakTest, TwentyThousandFramesStayFiniteInSteadyMemory)
{
    ScratchFolder folder;
    const std::string script = RandomKeyScript(20261212);
    const SimResult result =
        RunSim({"--frames", std::to_string(Frames), "--keys", script, "--vtk", folder / "soak.vti", "--every", "2500",
                "--particles", folder / "soak.csv", "--watch", std::to_string(SampleEvery)},
               folder.path);

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("frames         20000\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("non-finite     0 values\n"), std::string::npos) << result.out;
    const std::string csv = ReadWholeFile(folder / "soak.csv");
    EXPECT_EQ(LineCount(csv), 65537);
    EXPECT_EQ(csv.find("nan"), std::string::npos);
    EXPECT_EQ(csv.find("inf"), std::string::npos);
    EXPECT_EQ(folder.Entries().size(), 10u);  // 8 images, the collection, the tracers

    // Frames 0, 200, ... 19 800, and the last.
    const std::vector<Sample> samples = WatchSamples(result.out);
    ASSERT_EQ(samples.size(), std::size_t{Frames / SampleEvery + 1});
    for (std::size_t i = 0; i + 1 < samples.size(); ++i)
        EXPECT_EQ(samples[i].frame, int(i) * SampleEvery);
    EXPECT_EQ(samples.back().frame, Frames - 1);

    // After the first frames (a tenth to a quarter of the run) against the second
    // half: the same frames on every machine.
    const long early = Largest(samples, Frames / 10, Frames / 4, &Sample::anonymous);
    const long late = Largest(samples, Frames / 2, Frames, &Sample::anonymous);
    // The grid's two buffers and fields (3.4 MB) and the tracers (2.3 MB) are resident.
    EXPECT_GT(early, 5 * 1024) << "samples before the arrays were touched";
    EXPECT_LE(late, early + 64) << "anonymous resident KiB grew from " << early << " to " << late;
    // Writing the outputs at the end needs no large buffer either.
    const long earlyTotal = Largest(samples, Frames / 10, Frames / 4, &Sample::total);
    EXPECT_LE(result.peakRssKiB, earlyTotal + 1024) << "peak resident KiB " << result.peakRssKiB;
    std::printf("anonymous resident KiB: early %ld, late %ld; resident %ld, peak %ld\n", early, late, earlyTotal,
                result.peakRssKiB);
}

}  // namespace
