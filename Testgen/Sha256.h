// SHA-256 (FIPS 180-4), for the hashes of the plan's table, which must agree
// with what sha256sum says of the files.
#ifndef QUORVANDEL_SHA256_H
#define QUORVANDEL_SHA256_H

#include <cstddef>
#include <cstdint>

struct Sha256 {
    std::uint32_t h[8];
    unsigned char pending[64];
    std::size_t pendingLen;
    std::uint64_t totalLen;
    bool shaExtensions;
};

// Whether this build has the kernel for the x86 SHA extensions and this
// processor runs it; the portable code serves everywhere else.
bool sha256HasExtensions();

// Starts a hash whose blocks go through the SHA extensions' kernel if
// shaExtensions (only where sha256HasExtensions), else the portable code.
void sha256Start(Sha256& s, bool shaExtensions = sha256HasExtensions());
void sha256Add(Sha256& s, const void* data, std::size_t len);
// The digest as 64 lower-case hex digits; s must be started again after.
void sha256Hex(Sha256& s, char (&hex)[65]);

#endif
