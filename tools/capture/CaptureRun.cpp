// Running the program with the capture's observers in place.
#include "CaptureRun.h"

#include <SDL.h>

#include <cstdio>

#include "Main.h"
#include "PngFile.h"
#include "FlowMeasures.h"
#include "Render.h"
#include "RunApplication.h"
#include "ShiftJis.h"
#include "Simulation.h"
#include "UnpacedPresentation.h"
#include "WatchLine.h"

namespace {

// Holds the one CaptureRun from the start of Run to its end. The static callbacks reach the run
// through it and do nothing while it is null.
CaptureRun* running = nullptr;  // the observers are plain functions

}  // namespace

CaptureRun::CaptureRun(const CaptureOptions& options, VideoPipe* video)
    : options(options), video(video), feed(options.keys, options.drags), progress(stderr)
{
}

bool CaptureRun::Run(std::string& runError)
{
    running = this;
    frameDrawnObserver = OnFrameDrawn;
    // The previous hook is kept so that it can be put back once the program has ended.
    const MessageBoxHook previousHook = SetMessageBoxHook(OnMessageBox);
    SDL_AddEventWatch(OnSdlEvent, nullptr);

    RunApplication();

    // The observers are removed in reverse order before the result is worked out, so nothing calls
    // into this object after Run returns.
    SDL_DelEventWatch(OnSdlEvent, nullptr);
    SetMessageBoxHook(previousHook);
    frameDrawnObserver = nullptr;
    running = nullptr;
    progress.Clear();

    const std::string sdlError = SDL_GetError();
    // A message box with no frame drawn means the program never started, and only then is SDL's
    // last error added. A fault recorded during the frames wins over later boxes. With 300 frames
    // asked and 120 drawn, the result is "ended after 120 of 300 frames".
    if (!messages.empty() && framesDone == 0)
        runError = "the demo did not start: " + messages + (sdlError.empty() ? "" : " (SDL: " + sdlError + ")");
    else if (!error.empty())
        runError = error;
    else if (!messages.empty())
        runError = "the demo stopped: " + messages;
    else if (framesDone < options.frames)
        runError = "the demo ended after " + std::to_string(framesDone) + " of " + std::to_string(options.frames) +
                   " frames";
    else
        return true;
    return false;
}

void CaptureRun::OnFrameDrawn()
{
    if (running != nullptr)
        running->FrameDrawn();
}

int CaptureRun::OnSdlEvent(void*, SDL_Event* event)
{
    CaptureRun* run = running;
    // Only the first SHOWN event counts, so showing the window again pushes no second frame-0
    // input.
    if (run != nullptr && !run->shown && event->type == SDL_WINDOWEVENT &&
        event->window.event == SDL_WINDOWEVENT_SHOWN) {
        run->shown = true;
        run->windowId = event->window.windowID;
        // Frame 0's input is pushed here because no drawn frame exists yet to push it.
        run->feed.PushInputOf(0, run->windowId);
    }
    return 0;
}

int CaptureRun::OnMessageBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    if (running != nullptr) {
        // The text is turned into UTF-8 and its line breaks into spaces, so that all boxes join on
        // one line with " / ".
        std::string line = text != nullptr ? ShiftJisToUtf8(text) : std::string();
        for (char& c : line)
            c = c == '\n' || c == '\r' ? ' ' : c;
        running->messages += (running->messages.empty() ? "" : " / ") + line;
    }
    // Returning IDOK at once means the box never waits for a user.
    return IDOK;
}

void CaptureRun::FrameDrawn()
{
    // frame is the index of the frame just drawn, from 0; framesDone already counts it.
    const int frame = framesDone++;
    progress.Update(framesDone, options.frames);
    // Frames as fast as they are drawn: the capture is the picture, not the pace.
    if (frame == 0 && !PresentUnpaced(render, true))
        error = "the d3d9 module has no unpaced presentation (Direct3DPresentUnpaced9)";
    // Record may set error itself from the PNG or video writer. The back-buffer message is used
    // only when it set none.
    if (frame < options.frames && error.empty() && !Record(frame) && error.empty())
        error = "the back buffer could not be read";
    if (options.watch > 0 && frame < options.frames && error.empty())
        Watch(frame);
    // The run ends as the program's window procedure ends it on WM_DESTROY, but with
    // the window left standing until the device is released: destroying the last
    // GL window first would take SDL's EGL display, and the device's context with
    // it, away under the offscreen driver.
    if (framesDone >= options.frames || !error.empty())
        PostQuitMessage(0);
    else
        feed.PushInputOf(framesDone, windowId);
}

bool CaptureRun::Record(int frame)
{
    // With every 3, frames 0, 3, 6 … form the series that the folder and the video take.
    const bool series = frame % options.every == 0;
    // A single .png file gets only the last frame, for example frame 299 of 300.
    const bool image = options.outIsFolder ? series : frame == options.frames - 1;
    const bool videoFrame = video != nullptr && series;
    if (!image && !videoFrame)
        return true;
    // The back buffer is read at most once a frame and serves both the image and the video.
    if (!ReadBackBuffer(render.device, this->image))
        return false;
    if (image && !WritePngFile(options.outIsFolder ? FramePath(frame) : options.outPath, this->image, error))
        return false;
    return !videoFrame || video->Write(this->image, error);
}

void CaptureRun::Watch(int frame)
{
    // A non-finite value ends the run with this frame in the error, and no watch line is printed
    // for it.
    const std::size_t nonFinite = CountNonFinite(fluidFlow, particleAdvection);
    if (nonFinite != 0) {
        error = "frame " + std::to_string(frame) + ": non-finite values in the grid and the tracers: " +
                std::to_string(nonFinite);
        return;
    }
    // Lines come at frames 0, K, 2K … and at the last frame. The progress line is cleared first so
    // that the line is not written over it.
    if (frame % options.watch == 0 || frame == options.frames - 1) {
        progress.Clear();
        PrintWatchLine(frame, LargestSpeed(fluidFlow));
    }
}

std::string CaptureRun::FramePath(int frame) const
{
    char name[32];
    // The frame number is padded to six digits, so frame 42 gives frame_000042.png.
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    return options.outPath + "/" + name;
}
