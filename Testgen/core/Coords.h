// From the generator's draws to a coordinate, as the original program maps them.
#ifndef QUORVANDEL_COORDS_H
#define QUORVANDEL_COORDS_H

#include "core/Limits.h"

// rand30's value from its three draws: bits 3 to 12 of each, the first lowest.
inline int rand30Of(int r1, int r2, int r3)
{
    return ((r1 & 0x1FF8) >> 3) | ((r2 & 0x1FF8) << 7) | ((r3 & 0x1FF8) << 17);
}
// Maps a rand30 value onto [MIN_COORD, MAX_COORD], as it comes, with no redraw.
inline int toCoord(int r30)
{
    // Unsigned, as rand30 never is negative: a cheaper remainder.
    return static_cast<int>(static_cast<unsigned int>(r30) % (MAX_COORD - MIN_COORD + 1)) + MIN_COORD;
}

#endif
