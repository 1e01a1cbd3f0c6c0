#ifndef QUORVANDEL_DRAW_COORDS_H
#define QUORVANDEL_DRAW_COORDS_H

#include "core/Coords.h"
#include "core/Limits.h"
#include "core/Store.h"
#include "kernels/Isa.h"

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
