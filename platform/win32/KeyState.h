// Key state of the window's input queue, as GetKeyState reports it: the state as
// of the last key message taken from the queue.
#pragma once

#include "Win32.h"

// Records a key going down or up. The message queue calls it as it takes each key
// message; tests call it directly.
void SetKeyStateDown(int virtualKey, bool down);
