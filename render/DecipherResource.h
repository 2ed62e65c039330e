// Turns an embedded, enciphered resource into its plain bytes: each byte is
// XORed with the low byte of one keystream word, so the same call enciphers.
#pragma once

#include <cstddef>
#include <cstdint>

// The seed of every embedded resource's keystream; the build sets it (render/CMakeLists.txt)
// and enciphers the resources with the same value.
inline constexpr std::uint32_t resourceSeed = TANKFLOW_RESOURCE_SEED;

// Returns a new buffer of `length` bytes, aligned to 16 bytes, holding the
// stored bytes XORed with the keystream seeded with `seed`; the result depends
// on nothing but the arguments. The caller frees it with std::free, also when
// its consumer rejects the bytes. Returns null when the buffer cannot be
// allocated; the caller must then fail instead of reading it.
unsigned char* DecipherResource(const unsigned char* stored, std::size_t length, std::uint32_t seed = resourceSeed);
