#ifndef QUORVANDEL_DRAW_COORDS_H
#define QUORVANDEL_DRAW_COORDS_H

#include <cstdint>

#include "core/Limits.h"
#include "kernels/Isa.h"

// The kernels of drawing for each level, as the kernel table has them
// (Kernels.h says what each does).
int drawLanesPortable(std::uint64_t& state, int* out, int count);
bool drawCheckedPortable(std::uint64_t& state, int (*rows)[DIM], int count, int k, int* chunk,
                         const int** values);
#ifdef QUORVANDEL_X86_KERNELS
int drawLanesAvx2(std::uint64_t& state, int* out, int count);
bool drawCheckedAvx2(std::uint64_t& state, int (*rows)[DIM], int count, int k, int* chunk,
                     const int** values);
int drawLanesAvx512(std::uint64_t& state, int* out, int count);
bool drawCheckedAvx512(std::uint64_t& state, int (*rows)[DIM], int count, int k, int* chunk,
                       const int** values);
#endif

#endif
