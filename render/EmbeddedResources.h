// The two resources the program carries, enciphered (see DecipherResource.h).
// Their arrays are generated at build time from assets/.
#pragma once

#include <cstddef>

extern const unsigned char effectSource[];       // the scene's effect source text
extern const std::size_t effectSourceLength;     // bytes
extern const unsigned char overlayImage[];       // the overlay's PNG file
extern const std::size_t overlayImageLength;     // bytes
