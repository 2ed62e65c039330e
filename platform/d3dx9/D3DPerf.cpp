// The profiling opt-out: a no-op (see d3dx9.h).
#include "d3dx9.h"

void D3DPERF_SetOptions(DWORD)
{
}
