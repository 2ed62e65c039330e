// The layer's one allocation policy: no C++ exception leaves a call of an
// interface. A call whose memory cannot be had returns E_OUTOFMEMORY; objects are
// put together so that such a failure leaves nothing behind (memory first, GL
// objects after, or a half-made object released as a whole).
#pragma once

#include "d3d9.h"

#include <new>

// Runs call (returning an HRESULT), turning std::bad_alloc into E_OUTOFMEMORY.
template <class Call>
HRESULT OutOfMemoryOnBadAlloc(Call&& call) noexcept
{
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
