// For tools that draw the program without showing it where the system has no
// display-less GL (Windows): its windows are made as usual, but ShowWindow
// leaves them hidden, queueing only the window event SDL gives a shown window
// (SDL_WINDOWEVENT_SHOWN), on which the capture's input feed starts. Drawing
// goes on as before; the pictures are read back from the device, never from
// the screen.
#pragma once

// From now on, for the rest of the process.
void KeepWindowsHidden();
