// Checks that a file written by tankflow-sim holds exactly the grid's fields or the
// tracers it was written from, read back with the test's own readers. Each check
// fails the running test on the first value that differs.
#pragma once

#include <string>

#include "FluidFlow.h"
#include "ParticleAdvection.h"

// A .vti: its header (type, byte order, header type, extent, origin, spacing) and
// every density, velocity and kind.
void ExpectImageHolds(const std::string& path, const FluidFlow& flow);
// A .csv: its header line and every particle's index, positions and colour.
void ExpectCsvHolds(const std::string& path, const ParticleAdvection& tracer);
// A .vtp: its counts, every point, previous position and RGBA colour, one vertex per point.
void ExpectPolyDataHolds(const std::string& path, const ParticleAdvection& tracer);
