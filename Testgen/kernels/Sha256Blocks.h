#ifndef QUORVANDEL_SHA256_BLOCKS_H
#define QUORVANDEL_SHA256_BLOCKS_H

#include <cstddef>
#include <cstdint>

#include "kernels/Isa.h"

// The kernels of SHA-256 (FIPS 180-4): count blocks of 64 bytes compressed
// into the state h.
void sha256BlocksPortable(std::uint32_t (&h)[8], const unsigned char* blocks, std::size_t count);
#ifdef QUORVANDEL_X86_KERNELS
void sha256BlocksSha(std::uint32_t (&h)[8], const unsigned char* blocks, std::size_t count);
#endif

#endif
