// The profiling opt-out: a no-op (see d3d9.h).
#include "d3d9.h"

void D3DPERF_SetOptions(DWORD)
{
}
