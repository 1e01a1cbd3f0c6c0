// The mixing of the platform files' uniqueBits.
#ifndef QUORVANDEL_MIX_H
#define QUORVANDEL_MIX_H

#include <cstdint>

namespace platform {

// What uniqueBits makes of the system's bits x and the call's number:
// splitmix64's finaliser, so that the counter and the clock touch every bit.
inline std::uint64_t mixUnique(std::uint64_t x, std::uint64_t call)
{
    x += call * 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace platform

#endif
