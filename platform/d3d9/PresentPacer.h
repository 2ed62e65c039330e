// One Present per vertical retrace where the swap itself does not wait for one.
// The frame rate paces the simulation, the tracers and the camera, so a swap that
// returns at once (Xvfb, where the swap interval cannot be set; the offscreen
// driver, where it is set and ignored) would run the flow as fast as the
// renderer goes. The pacer keeps a deadline per retrace from a steady clock:
// next = previous + one refresh period, so that a late frame is made up by the
// following ones and the average stays the refresh rate; a frame more than a
// period late (a stall) starts the count again rather than being followed by a
// burst. The arithmetic is apart from the clock: it says when to sleep until,
// and the device sleeps.
#pragma once

#include <chrono>
#include <optional>

class PresentPacer {
public:
    using Clock = std::chrono::steady_clock;

    enum class Mode {
        Unpaced,    // D3DPRESENT_INTERVAL_IMMEDIATE, or the tools' unpaced presentation
        SwapWaits,  // the swap interval was set: trusted while the swaps take a retrace each
        Paced,      // the swap interval could not be set, or the swaps turned out not to wait
    };

    // refreshRate in Hz, as the display reports it; 0 or less (unknown) is taken as 60.
    PresentPacer(Mode mode, int refreshRate);

    // After each swap, with the steady clock's time: the time to sleep until
    // before the frame goes on, or nothing.
    std::optional<Clock::time_point> AfterSwap(Clock::time_point now);

    Mode CurrentMode() const { return mode; }
    Clock::duration Period() const { return period; }

    // Trusted swaps are watched over this many presents, after the first few
    // (a driver may queue a frame or two without waiting): if they came faster
    // than three quarters of the refresh rate's pace, the swap does not wait.
    static constexpr int SettlingPresents = 4;
    static constexpr int WatchedPresents = 16;

private:
    void Watch(Clock::time_point now);

    Mode mode;
    Clock::duration period;
    std::optional<Clock::time_point> deadline;  // the earliest time of the next present, once paced
    int presents = 0;                           // while trusted
    Clock::time_point watchStart;
};
