// One capture: the program's own RunApplication — its window, message loop,
// frames and presentation — run with three observers in place. Main's
// frame-drawn observer reads each frame's back buffer, writes the images and the
// video, with --watch checks the flow and reports memory, then pushes the next
// frame's input or, after the last frame, posts the quit message. An SDL event
// watch learns the window when the program shows it and pushes frame 0's input.
// The message-box hook keeps boxes from waiting for a user and turns them into
// the error.
#pragma once

#include <string>

#include "BackBufferImage.h"
#include "CaptureOptions.h"
#include "InputFeed.h"
#include "ProgressLine.h"
#include "VideoPipe.h"
#include "Win32.h"

class CaptureRun {
public:
    // video: null, or a started pipe that gets the frames the images get.
    CaptureRun(const CaptureOptions& options, VideoPipe* video);

    // Runs the program to its end. False with error set (one line) when the
    // program could not start, an output could not be written, or fewer frames
    // than asked for were drawn. One run per process: the program's state is global.
    bool Run(std::string& error);

private:
    static void OnFrameDrawn();
    static int OnSdlEvent(void* userdata, union SDL_Event* event);  // an SDL_EventFilter
    static int OnMessageBox(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type);

    void FrameDrawn();
    // The picture of frame `frame` into the outputs that take it.
    bool Record(int frame);
    // With --watch: the non-finite check of frame `frame`, and its line of memory and
    // largest speed when due.
    void Watch(int frame);
    std::string FramePath(int frame) const;

    const CaptureOptions& options;
    VideoPipe* video;
    InputFeed feed;
    ProgressLine progress;
    BackBufferImage image;
    std::uint32_t windowId = 0;  // SDL's id of the program's window, once shown
    bool shown = false;
    int framesDone = 0;
    std::string error;            // the first fault
    std::string messages;         // the message boxes' texts, in UTF-8, on one line
};
