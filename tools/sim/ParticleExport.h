// The tracers as a file, by the name's extension:
// - CSV: the header index,x,y,z,prev_x,prev_y,prev_z,color, then one line per
//   particle; coordinates in grid units, each float in the shortest form that reads
//   back to the same float; the colour as 0xAARRGGBB.
// - VTK XML PolyData (.vtp): one point and one vertex per particle, with the point
//   arrays "color" (UInt8 x 4, RGBA) and "previous_position" (Float32 x 3).
#pragma once

#include <string>

#include "ParticleAdvection.h"

bool WriteParticlesCsv(const std::string& path, const ParticleAdvection& tracer, std::string& error);
bool WriteParticlesPolyData(const std::string& path, const ParticleAdvection& tracer, std::string& error);
