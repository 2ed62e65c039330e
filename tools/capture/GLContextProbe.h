// Whether SDL video, with the driver SDL_VIDEODRIVER names (or SDL's default),
// gives a window with an OpenGL 3.3 core context, as the device asks for. On
// success SDL video and a hidden 1 × 1 window stay up until the process ends,
// which keeps the GL library loaded: unloading Mesa would leave its leaks to be
// reported against an unknown module, beyond the sanitizer's suppressions. On a
// failure SDL video is stopped.
#pragma once

bool GLContextAvailable();
