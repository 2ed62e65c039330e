// Formatting the closing summary.
#include "SimSummary.h"

#include <cstdio>

namespace {

// Each line is formatted into 160 characters; snprintf cuts off anything longer.
std::string Line(const char* format, auto... values)
{
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

std::string FormatSummary(const SimSummary& s)
{
    const double frames = s.totals.framesDone;
    // These are mean seconds per frame. E.g. 1,000,000 cells at 0.01 s a step give 100 MLUPS and
    // 10 ms a step.
    const double latticeSecondsPerStep = s.totals.latticeSeconds / frames;
    const double tracerSecondsPerStep = s.totals.tracerSeconds / frames;
    // The drift is relative to the mass after creation: 1000 to 1001 prints +1.000e-03.
    const double drift = (s.finalMass - s.initialMass) / s.initialMass;
    return Line("frames         %d\n", s.totals.framesDone) +
           Line("lattice step   %.2f MLUPS (%.3f ms a step)\n", s.cellCount / latticeSecondsPerStep * 1e-6,
                latticeSecondsPerStep * 1e3) +
           Line("tracer step    %.2f ns per particle (%.3f ms a step)\n",
                tracerSecondsPerStep / s.particleCount * 1e9, tracerSecondsPerStep * 1e3) +
           Line("mass           %.4f, drift %+.3e of the mass after creation\n", s.finalMass, drift) +
           Line("largest speed  %.6g cells per step\n", double(s.largestSpeed)) +
           Line("non-finite     %zu values\n", s.nonFiniteCount);
}
