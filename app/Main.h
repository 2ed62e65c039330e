// The application object: joins the renderer to the scene.
#pragma once

#include <cstdint>

#include "Game.h"
#include "Win32.h"

class Main {
public:
    // The destructor gives nothing back: everything goes through Release.
    virtual ~Main() = default;

    // Brings up the renderer, then the scene. When the renderer fails it adds
    // its own message (owner hwnd) and returns false; when the scene fails it
    // returns false (the scene has told the user).
    virtual bool Init(std::int32_t width, std::int32_t height, bool windowed);
    // One scene frame, then presentation; false (nothing presented) when the
    // scene's frame fails.
    virtual bool Frame();
    // The scene's release, then the renderer's.
    virtual void Release();

    HWND hwnd = nullptr;  // set by the shell before Init; owns the renderer's message boxes
    Game game;
};

extern Main application;

// Our addition for tools that record the program (tankflow-capture): when set,
// Main::Frame calls it after the scene's frame is drawn and before it is
// presented, so the back buffer holds exactly the picture about to be shown.
// The program itself never sets it.
using FrameDrawnObserver = void (*)();
extern FrameDrawnObserver frameDrawnObserver;
