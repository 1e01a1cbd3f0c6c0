// Rows of the store as the drawing kernels and the checks go through them:
// one pass over whole rows for the limits, and rows of fewer columns
// spread into the store's.
#ifndef QUORVANDEL_ROWS_H
#define QUORVANDEL_ROWS_H

#include "base/Compiler.h"
#include "core/Limits.h"

// Whether every one of count values is within the coordinates' limits: one
// pass that only asks whether any is outside, so that it runs in SIMD lanes.
QUORVANDEL_ALWAYS_INLINE bool allInRange(const int* values, int count)
{
    const unsigned int range = static_cast<unsigned int>(MAX_COORD) - static_cast<unsigned int>(MIN_COORD);
    unsigned int outside = 0;
    for (int i = 0; i < count; ++i) {
        outside |= static_cast<unsigned int>(values[i]) - static_cast<unsigned int>(MIN_COORD) > range;
    }
    return outside == 0;
}

// Spreads rowCount rows of COLS values each, one after another in chunk,
// into the first COLS columns of rows; COLS fixed, so that a row is a few
// moves, not a call.
template <int COLS>
QUORVANDEL_ALWAYS_INLINE void spreadRows(int (*rows)[DIM], const int* chunk, int rowCount)
{
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < COLS; ++c) rows[r][c] = chunk[r * COLS + c];
    }
}

// The same for cols columns, fewer than DIM: full rows need no spreading.
QUORVANDEL_ALWAYS_INLINE void spreadRows(int (*rows)[DIM], const int* chunk, int rowCount, int cols)
{
    switch (cols) {
        case 1:
            spreadRows<1>(rows, chunk, rowCount);
            break;
        case 2:
            spreadRows<2>(rows, chunk, rowCount);
            break;
        case 3:
            spreadRows<3>(rows, chunk, rowCount);
            break;
        case 4:
            spreadRows<4>(rows, chunk, rowCount);
            break;
    }
}

#endif
