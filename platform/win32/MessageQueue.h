// What the windows and the host's event feed need of the message queue.
#pragma once

#include "Win32.h"

// Appends a message to the queue.
void PostWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Client pixels as Win32 packs them into a mouse message's lParam: x in the low
// word, y in the high word, each a 16-bit two's-complement value (clamped).
LPARAM PointLParam(int x, int y);

// A key message's lParam: repeat count 1, the previous state (down when this is
// a key going up or a repeat), the transition state.
LPARAM KeyLParam(bool down, bool repeat);

// Removes every queued message of a window that is being destroyed.
void DropWindowMessages(HWND hWnd);
