// The application shell: window class, window, message loop and the life of Main.
#pragma once

// Registers the class, opens the centred 640 × 480 window, brings everything up,
// runs frames whenever no message waits, and releases everything. Returns the
// process's exit code: the quit message's wParam, or 0.
int RunApplication();
