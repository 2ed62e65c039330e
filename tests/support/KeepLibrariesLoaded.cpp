// Linked into every executable of the sanitize build: dlclose keeps the library
// loaded. The leak checker runs at exit and names a leaked block's callers by
// the libraries loaded then; a library unloaded earlier (Mesa's DRI driver when
// the display closes, libX11 that SDL opens and closes itself, a gconv module)
// leaves its frames unnamed, so that no suppression can tell the system's leaks
// from ours, and the verdict would hang on what happens to unload on a given
// machine. Exported from the executable, this definition comes before the C
// library's and the sanitizer's for every caller.
extern "C" int dlclose(void*)
{
    return 0;
}
