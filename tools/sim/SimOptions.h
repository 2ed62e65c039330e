// The command line of tankflow-sim:
//   tankflow-sim [--frames N] [--keys SCRIPT] [--vtk FILE.vti]
//                [--particles FILE.csv|FILE.vtp] [--every K] [--watch K] [--quiet]
//   tankflow-sim --help | --version
// Each option takes its value as the next argument or after '='.
#pragma once

#include <string>
#include <vector>

#include "KeyScript.h"

enum class ParticleFormat { None, Csv, PolyData };

struct SimOptions {
    int frames = 600;
    KeyScript keys;
    std::string vtkPath;        // empty: no field output
    std::string particlesPath;  // empty: no tracer output
    ParticleFormat particleFormat = ParticleFormat::None;
    int every = 0;  // 0: the field of the last frame only; K: a series, every K frames
    int watch = 0;  // 0: off; K: a line of memory and speed every K frames and after the last
    bool quiet = false;
    bool help = false;
    bool version = false;
};

inline constexpr const char* SimUsage =
    "usage: tankflow-sim [--frames N] [--keys SCRIPT] [--vtk FILE.vti]\n"
    "                    [--particles FILE.csv|FILE.vtp] [--every K] [--watch K] [--quiet]\n"
    "  --frames N      frames to run, from 1 (default 600)\n"
    "  --keys SCRIPT   keys down per frame, KEY@FRAME[,KEY@FRAME...], KEY one of Z X C V B,\n"
    "                  FRAME from 0: \"X@0,C@0,B@120\"\n"
    "  --vtk FILE.vti  density, velocity and cell kind of the last frame, VTK ImageData\n"
    "  --every K       with --vtk: FILE_000000.vti, ... every K frames and at the end,\n"
    "                  gathered in FILE.pvd\n"
    "  --particles F   the tracers at the end, as CSV (.csv) or VTK PolyData (.vtp)\n"
    "  --watch K       every K frames and after the last: \"frame F VmRSS R kB RssAnon A kB\n"
    "                  speed S\", the resident memory and the flow's largest speed\n"
    "  --quiet         print errors only\n"
    "  --version       print the version and exit\n"
    "  --help          print this text and exit\n";

// Reads the arguments after the program's name. On a fault the result is false
// and error is one line naming the argument at fault.
bool ParseSimOptions(const std::vector<std::string>& arguments, SimOptions& options, std::string& error);
