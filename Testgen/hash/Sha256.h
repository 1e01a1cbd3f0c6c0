// SHA-256 (FIPS 180-4), for the hashes of the plan's table, which must agree
// with what sha256sum says of the files.
#ifndef QUORVANDEL_SHA256_H
#define QUORVANDEL_SHA256_H

#include <cstddef>
#include <cstdint>

#include "kernels/Kernels.h"

// The compression of blocks that a hash goes through: a kernel.
using Sha256Blocks = void (*)(std::uint32_t (&h)[8], const unsigned char* blocks, std::size_t count);

struct Sha256 {
    std::uint32_t h[8];
    unsigned char pending[64];
    std::size_t pendingLen;
    std::uint64_t totalLen;
    Sha256Blocks blocks;
};

// Starts a hash whose blocks go through blocks: the kernel table's, unless
// a test asks for another.
void sha256Start(Sha256& s, Sha256Blocks blocks = kernels().sha256Blocks);
void sha256Add(Sha256& s, const void* data, std::size_t len);
// The digest as 64 lower-case hex digits; s must be started again after.
void sha256Hex(Sha256& s, char (&hex)[65]);

#endif
