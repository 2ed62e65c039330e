// The grid's fields as a VTK XML ImageData file (.vti): one value per cell, the
// points of the 24 x 24 x 24 cells spanning extent 0 24 on each axis, origin 0,
// spacing 1, so that ParaView's coordinates are the grid coordinates. Cell arrays:
// "density" (Float32), "velocity" (Float32 x 3, cells per time step) and "kind"
// (UInt8, 1 fluid, 2 solid), as the last step computed them: the density and the
// velocity that the tracers followed, and the kinds of currentCells.
#pragma once

#include <string>

#include "FluidFlow.h"

bool WriteFieldImage(const std::string& path, const FluidFlow& flow, std::string& error);
