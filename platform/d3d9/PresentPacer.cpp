// Presentation paced to the display's refresh rate by a steady clock.
#include "PresentPacer.h"

namespace {

constexpr int AssumedRefreshRate = 60;  // Hz, when the display does not say

}  // namespace

// The period is worked out in seconds as a double and then converted: 60 Hz gives about 16.67 ms.
PresentPacer::PresentPacer(Mode mode, int refreshRate)
    : mode(mode),
      period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
          1.0 / (refreshRate > 0 ? refreshRate : AssumedRefreshRate))))
{
}

std::optional<PresentPacer::Clock::time_point> PresentPacer::AfterSwap(Clock::time_point now)
{
    // Watch may switch to Paced, and pacing then starts in this same call.
    if (mode == Mode::SwapWaits)
        Watch(now);
    if (mode != Mode::Paced)
        return std::nullopt;
    // The first paced present only sets the deadline, one period ahead, and does not sleep.
    if (!deadline) {
        deadline = now + period;
        return std::nullopt;
    }
    std::optional<Clock::time_point> wake;
    if (now < *deadline)
        wake = *deadline;
    else if (now - *deadline > period)
        deadline = now;
    *deadline += period;
    return wake;
}

void PresentPacer::Watch(Clock::time_point now)
{
    ++presents;
    if (presents == SettlingPresents) {
        watchStart = now;
        return;
    }
    if (presents < SettlingPresents + WatchedPresents)
        return;
    // Both sides are multiplied by 4 to avoid a division. At 60 Hz, 16 presents within 200 ms
    // instead of about 267 ms switch the mode to Paced. The window then restarts.
    if ((now - watchStart) * 4 < period * (3 * WatchedPresents))
        mode = Mode::Paced;
    presents = SettlingPresents;
    watchStart = now;
}
