#include "hash/Sha256.h"

#include <cstring>

#include "kernels/Kernels.h"

void sha256Start(Sha256& s, Sha256Blocks blocks)
{
    const std::uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(s.h, initial, sizeof s.h);
    s.pendingLen = 0;
    s.totalLen = 0;
    s.blocks = blocks;
}

void sha256Add(Sha256& s, const void* data, std::size_t len)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    s.totalLen += len;
    if (s.pendingLen > 0) {
        const std::size_t take = len < 64 - s.pendingLen ? len : 64 - s.pendingLen;
        std::memcpy(s.pending + s.pendingLen, p, take);
        s.pendingLen += take;
        p += take;
        len -= take;
        if (s.pendingLen < 64) return;
        s.blocks(s.h, s.pending, 1);
        s.pendingLen = 0;
    }
    s.blocks(s.h, p, len / 64);
    p += len / 64 * 64;
    len %= 64;
    std::memcpy(s.pending, p, len);
    s.pendingLen = len;
}

void sha256Hex(Sha256& s, char (&hex)[65])
{
    const std::uint64_t bits = s.totalLen * 8;
    unsigned char tail[72] = {0x80};
    // Up to 56 mod 64 bytes of padding, then the length in bits, big-endian.
    const std::size_t padLen = (s.pendingLen < 56 ? 56 : 120) - s.pendingLen;
    for (int i = 0; i < 8; ++i)
        tail[padLen + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    sha256Add(s, tail, padLen + 8);
    for (int i = 0; i < 32; ++i) {
        const unsigned int byte = (s.h[i / 4] >> (24 - 8 * (i % 4))) & 0xFF;
        hex[2 * i] = "0123456789abcdef"[byte >> 4];
        hex[2 * i + 1] = "0123456789abcdef"[byte & 0xF];
    }
    hex[64] = '\0';
}
