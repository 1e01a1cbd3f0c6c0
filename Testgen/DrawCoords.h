#ifndef QUORVANDEL_DRAW_COORDS_H
#define QUORVANDEL_DRAW_COORDS_H

#include "Isa.h"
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

// The kernels of drawing for each level, as the kernel table has them
// (Kernels.h says what each does).
void drawCoordsPortable(int* out, int count);
void toCoordsPortable(const int* r30, int count, int* out);
bool drawCheckedPortable(int (*rows)[DIM], int count, int k, int* chunk, const int** values);
#ifdef QUORVANDEL_X86_KERNELS
void drawCoordsAvx2(int* out, int count);
void toCoordsAvx2(const int* r30, int count, int* out);
bool drawCheckedAvx2(int (*rows)[DIM], int count, int k, int* chunk, const int** values);
void drawCoordsAvx512(int* out, int count);
void toCoordsAvx512(const int* r30, int count, int* out);
bool drawCheckedAvx512(int (*rows)[DIM], int count, int k, int* chunk, const int** values);
#endif

#endif
