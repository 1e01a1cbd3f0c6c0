// Byte order and a bit scan, the same on every processor, for the
// formatter's and the reader's words.
#ifndef QUORVANDEL_BYTES_H
#define QUORVANDEL_BYTES_H

#include <cstdint>
#include <cstring>

namespace bytes {

// The eight bytes at p as one number, the first byte lowest, whatever the
// processor's byte order.
inline std::uint64_t loadLittle64(const void* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = __builtin_bswap64(x);
#endif
    return x;
}

// Stores x as the eight bytes at p, the lowest first, whatever the
// processor's byte order.
inline void storeLittle64(void* p, std::uint64_t x)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = __builtin_bswap64(x);
#endif
    std::memcpy(p, &x, sizeof x);
}

// The index of the lowest set bit of x, which must not be 0.
inline int lowestSetBit(std::uint64_t x)
{
#if defined(__GNUC__)
    return __builtin_ctzll(x);
#else
    int i = 0;
    for (; (x & 1) == 0; x >>= 1) ++i;
    return i;
#endif
}

}  // namespace bytes

#endif
