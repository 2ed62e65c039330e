// Key state of the window's input queue, as GetKeyState reports it: the state as
// of the last key message taken from the queue. A seam: the tools and tests that
// drive keys without an event queue set it here directly.
#pragma once

#include "Win32.h"

// Records a key going down or up. The message queue calls it as it takes each key
// message; the simulation's key script, benchmarks and tests call it directly.
void SetKeyStateDown(int virtualKey, bool down);
