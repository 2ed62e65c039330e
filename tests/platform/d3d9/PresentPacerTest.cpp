// The pacing arithmetic of Present, on a made-up clock: which waits it asks for.
#include "PresentPacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Clock = PresentPacer::Clock;
using std::chrono::milliseconds;
using std::chrono::microseconds;

const Clock::time_point Start{std::chrono::seconds(1000)};

// A frame loop: each frame takes its drawing time, then swaps (returning at once)
// and sleeps as the pacer asks. Returns the present times.
std::vector<Clock::time_point> RunFrames(PresentPacer& pacer, const std::vector<Clock::duration>& drawingTimes,
                                   int* waits = nullptr)
{
    std::vector<Clock::time_point> presents;
    Clock::time_point now = Start;
    for (const Clock::duration drawing : drawingTimes) {
        now += drawing;
        presents.push_back(now);
        if (const auto wake = pacer.AfterSwap(now)) {
            EXPECT_GT(*wake, now) << "a wait into the past";
            now = *wake;
            if (waits != nullptr)
                ++*waits;
        }
    }
    return presents;
}

}  // namespace

TEST(PresentPacerTest, RefreshPeriodComesFromTheDisplayOr60Hz)
{
    EXPECT_EQ(PresentPacer(PresentPacer::Mode::Paced, 60).Period(), PresentPacer(PresentPacer::Mode::Paced, 0).Period());
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(PresentPacer(PresentPacer::Mode::Paced, 0).Period()).count(),
              16666);
    EXPECT_EQ(std::chrono::duration_cast<microseconds>(PresentPacer(PresentPacer::Mode::Paced, 144).Period()).count(),
              6944);
    EXPECT_EQ(PresentPacer(PresentPacer::Mode::Paced, -1).Period(), PresentPacer(PresentPacer::Mode::Paced, 60).Period());
}

// Frames that take no time are held to one per retrace, each wait ending exactly
// one period after the previous one.
TEST(PresentPacerTest, FastFramesWaitUntilEachNextRetrace)
{
    PresentPacer pacer(PresentPacer::Mode::Paced, 60);
    const Clock::duration period = pacer.Period();
    EXPECT_FALSE(pacer.AfterSwap(Start)) << "the first present has nothing to wait for";
    for (int frame = 1; frame <= 10; ++frame) {
        const Clock::time_point now = Start + (frame - 1) * period + microseconds(100);
        const auto wake = pacer.AfterSwap(now);
        ASSERT_TRUE(wake) << "frame " << frame;
        EXPECT_EQ(*wake, Start + frame * period) << "frame " << frame;
    }
}

TEST(PresentPacerTest, ImmediateNeverWaits)
{
    PresentPacer pacer(PresentPacer::Mode::Unpaced, 60);
    for (int frame = 0; frame < 100; ++frame)
        EXPECT_FALSE(pacer.AfterSwap(Start)) << "frame " << frame;
}

// A late frame is made up by the next ones (the average stays the refresh rate),
// a frame that is slower than a retrace is not held at all, and after a stall the
// count starts again instead of a burst of unpaced frames.
TEST(PresentPacerTest, DeadlinesKeepTheAverageAndRestartAfterAStall)
{
    PresentPacer pacer(PresentPacer::Mode::Paced, 60);
    const Clock::duration period = pacer.Period();

    std::vector<Clock::duration> jittery;
    for (int frame = 0; frame < 120; ++frame)
        jittery.push_back(frame % 2 == 0 ? milliseconds(22) : milliseconds(4));  // 13 ms on average
    const std::vector<Clock::time_point> presents = RunFrames(pacer, jittery);
    const Clock::duration span = presents.back() - presents.front();
    EXPECT_LE(span, 119 * period + period) << "fewer frames than retraces";
    EXPECT_GE(span, 119 * period - period) << "more frames than retraces";

    PresentPacer slow(PresentPacer::Mode::Paced, 60);
    int waits = 0;
    RunFrames(slow, std::vector<Clock::duration>(50, milliseconds(20)), &waits);
    EXPECT_EQ(waits, 0);

    PresentPacer stalled(PresentPacer::Mode::Paced, 60);
    std::vector<Clock::duration> stall(10, microseconds(100));
    stall.push_back(milliseconds(500));
    stall.insert(stall.end(), 5, microseconds(100));
    const std::vector<Clock::time_point> afterStall = RunFrames(stalled, stall);
    // The frame after the stall comes at once, as after any late frame; then one
    // per retrace again.
    for (std::size_t i = 12; i < afterStall.size(); ++i)
        EXPECT_GE(afterStall[i] - afterStall[i - 1], period) << "present " << i << " came in a burst";
}

// A swap that waits for the retrace is trusted; one that returns at once (the
// swap interval set but ignored) is found out within the watch and paced.
TEST(PresentPacerTest, SwapsThatDoNotWaitAreFoundOutAndPaced)
{
    PresentPacer waiting(PresentPacer::Mode::SwapWaits, 60);
    int waits = 0;
    // The first swaps may be queued without waiting, as drivers do.
    std::vector<Clock::duration> vsync(3, microseconds(50));
    vsync.insert(vsync.end(), 300, waiting.Period());
    RunFrames(waiting, vsync, &waits);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(waiting.CurrentMode(), PresentPacer::Mode::SwapWaits);

    PresentPacer ignored(PresentPacer::Mode::SwapWaits, 60);
    const int watch = PresentPacer::SettlingPresents + PresentPacer::WatchedPresents;
    const std::vector<Clock::time_point> presents = RunFrames(ignored, std::vector<Clock::duration>(watch + 61, milliseconds(2)));
    EXPECT_EQ(ignored.CurrentMode(), PresentPacer::Mode::Paced);
    // From the watch on, one present per retrace.
    const Clock::duration span = presents.back() - presents[watch];
    EXPECT_GE(span, 60 * ignored.Period());
    EXPECT_LE(span, 60 * ignored.Period() + milliseconds(2));
}
