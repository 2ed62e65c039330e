// OpenGL 3.3 core contexts on SDL windows, for the adapter probe and the devices.
#pragma once

#include <SDL.h>

// A GL 3.3 core context on the window, current afterwards; null when the system
// offers none (SDL_GetError says why). Only the context version and profile are
// requested: the pixel format stays the one the window was created with.
SDL_GLContext CreateGL33Context(SDL_Window* window);

// A hidden 1 × 1 GL window: a drawable to keep a context current on when there is
// no other (the adapter probe; a device whose window was destroyed).
SDL_Window* CreateHiddenGLWindow();

// Makes the context current on the window unless it already is; false on failure.
bool MakeGLCurrent(SDL_Window* window, SDL_GLContext context);
