#ifndef QUORVANDEL_DRAW_COORDS_H
#define QUORVANDEL_DRAW_COORDS_H

#include "Limits.h"
#include "Store.h"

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

// Fills out[0] to out[count - 1] with toCoord(rand30()), in that order:
// the same values, and the same generator state after, as count calls.
void drawCoords(int* out, int count);
// Draws the first cols columns of count rows, row after row, as genTest
// fills the store; count and cols beyond the tables are kept within them.
void drawRows(int (*rows)[DIM], int count, int cols);
// toCoord of each of r30[0] to r30[count - 1] into out, by the remainder
// drawCoords takes on this processor: for its test over every rand30 value.
void toCoords(const int* r30, int count, int* out);

#endif
