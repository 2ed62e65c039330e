// What the windows need of the message queue.
#pragma once

#include "Win32.h"

// Removes every queued message of a window that is being destroyed.
void DropWindowMessages(HWND hWnd);
