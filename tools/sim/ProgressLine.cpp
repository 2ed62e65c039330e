// Drawing the progress line.
#include "ProgressLine.h"

#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds RedrawInterval{250};

}  // namespace

// The stream is kept only when it is a terminal, so redirected output gets no carriage returns or
// escape codes. lastDrawn starts at start, so the first draw waits one interval.
ProgressLine::ProgressLine(std::FILE* stream)
    : stream(stream != nullptr && isatty(fileno(stream)) ? stream : nullptr), start(Clock::now()), lastDrawn(start)
{
}

void ProgressLine::Update(int framesDone, int frameCount)
{
    if (stream == nullptr)
        return;
    const Clock::time_point now = Clock::now();
    // At most one redraw every 250 ms, however often Update is called.
    if (now - lastDrawn < RedrawInterval)
        return;
    lastDrawn = now;
    const double seconds = std::chrono::duration<double>(now - start).count();
    // "\r" returns to the start of the line and ESC[K erases what a longer earlier line left. The
    // rate counts one step per frame.
    std::fprintf(stream, "\r%d/%d frames, %.0f steps/s\x1b[K", framesDone, frameCount, framesDone / seconds);
    std::fflush(stream);
    drawn = true;
}

void ProgressLine::Clear()
{
    // drawn is only set after a draw, so stream is non-null here.
    if (drawn) {
        std::fputs("\r\x1b[K", stream);
        std::fflush(stream);
        drawn = false;
    }
}
