// The progress line that tankflow-sim keeps on a terminal: frames done and steps a
// second, redrawn in place a few times a second, wiped at the end.
#pragma once

#include <chrono>
#include <cstdio>

class ProgressLine {
public:
    // Draws on stream only if it is a terminal; a null stream draws nothing.
    explicit ProgressLine(std::FILE* stream);

    void Update(int framesDone, int frameCount);
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* stream;  // null when not a terminal
    Clock::time_point start;
    Clock::time_point lastDrawn;
    bool drawn = false;
};
