// Key state of the window's input queue, as GetKeyState reports it: the state as
// of the last key message the message pump took from the queue.
#pragma once

using SHORT = short;

// Bit 0x80 of the result is set while the key is down.
SHORT GetKeyState(int nVirtKey);

// Records a key going down or up. The message pump calls it as it takes each key
// message from the queue; tests call it directly.
void SetKeyStateDown(int virtualKey, bool down);
