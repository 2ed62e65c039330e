// The command line of tankflow-capture:
//   tankflow-capture [--frames N] [--keys SCRIPT] [--drag SCRIPT] [--every K]
//                    [--watch K] --out PATH [--video FILE]
//   tankflow-capture --help | --version
// Each option takes its value as the next argument or after '='.
#pragma once

#include <string>
#include <vector>

#include "DragScript.h"
#include "KeyScript.h"

struct CaptureOptions {
    int frames = 300;
    KeyScript keys;
    DragScript drags;
    int every = 1;          // with a folder: an image every K frames, from frame 0
    std::string outPath;    // a file ending in .png (the last frame), or a folder
    bool outIsFolder = false;
    std::string videoPath;  // empty: no video
    int watch = 0;          // 0: off; else every frame checked for non-finite values, a line every K frames
    bool help = false;
    bool version = false;
};

inline constexpr const char* CaptureUsage =
    "usage: tankflow-capture [--frames N] [--keys SCRIPT] [--drag SCRIPT] [--every K]\n"
    "                        [--watch K] --out PATH [--video FILE]\n"
    "  --frames N      frames to run the demo, from 1 (default 300)\n"
    "  --keys SCRIPT   keys down per frame, KEY@FRAME[,KEY@FRAME...], KEY one of Z X C V B,\n"
    "                  FRAME from 0: \"X@0,C@0,B@120\"\n"
    "  --drag SCRIPT   left-button drags from the window's centre, FRAME:DX:DY[,...]:\n"
    "                  DX, DY pixels spread over the frames from FRAME on, 10 pixels a frame\n"
    "  --every K       with a folder: every K-th frame from frame 0 (default 1)\n"
    "  --out PATH      FILE.png: the last frame; a folder: frame_000000.png, ...\n"
    "  --video FILE    also FILE.mp4 or FILE.webm through ffmpeg, the frames --every picks\n"
    "  --watch K       stop at the first frame whose grid or tracers hold a non-finite value;\n"
    "                  every K frames and after the last, the resident memory and the largest\n"
    "                  speed of the flow on standard output\n"
    "  --version       print the version and exit\n"
    "  --help          print this text and exit\n";

// Reads the arguments after the program's name. On a fault the result is false
// and error is one line naming the argument at fault. Whether the outputs can be
// written is checked apart (CheckCaptureOutputs).
bool ParseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions& options, std::string& error);
