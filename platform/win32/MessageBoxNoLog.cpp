// Builds for users: no message-box log, whatever the environment holds.
#include "MessageBoxLog.h"

bool LogMessageBoxIfAsked(HWND, LPCSTR, LPCSTR)
{
    return false;
}
