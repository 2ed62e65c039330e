// SDL's video subsystem, started on first use by the calls that need a display.
#pragma once

// Starts SDL video once; true when it runs. A failure (no display) is remembered,
// so later calls fail fast.
bool EnsureSdlVideo();

// True when SDL video was started and has not been stopped.
bool SdlVideoRunning();

// Stops SDL at process end (called by main after WinMain returns).
void StopSdlVideo();
