// The message-box log, a seam for tests of start-up failures that run the
// program as a child process and so cannot set a hook. Only builds configured
// with TANKFLOW_TEST_SEAMS=ON (the presets that build the tests) have it; the
// program of a plain configure shows its boxes whatever its environment says.
//
// With the log: when the environment variable TANKFLOW_MESSAGEBOX_LOG names a
// file, nothing is shown and one line is appended to the file per box,
//   owner=<0|1> caption=<hex of the caption bytes, or - when null> text=<hex of the text bytes>
// in lower-case hex of the exact Shift-JIS bytes, and the box's result is IDOK.
#pragma once

#include "Win32.h"

// True when the box went to the log instead of the screen (text is not null).
// A log that cannot be written is reported on standard error and shows the box.
bool LogMessageBoxIfAsked(HWND owner, LPCSTR text, LPCSTR caption);
