// glibc's heap kept from shrinking and growing again every frame. Mesa's software
// rasteriser allocates and frees the binned work of each frame (several hundred
// kilobytes); with glibc's defaults the freed top of the heap goes back to the
// system and comes back as fresh pages, a minor page fault per 4 KB, on the
// thread that draws. Raised trim threshold, top pad and mmap threshold keep that
// memory in the process.
//
// Each setting is made only when the user has not chosen it: the environment
// variable glibc reads for it (MALLOC_TRIM_THRESHOLD_, MALLOC_TOP_PAD_,
// MALLOC_MMAP_THRESHOLD_) or its GLIBC_TUNABLES entry (glibc.malloc.trim_threshold,
// glibc.malloc.top_pad, glibc.malloc.mmap_threshold) wins.
#pragma once

// Called as a device is created; process-wide, and harmless to repeat.
void KeepHeapForFrames();
