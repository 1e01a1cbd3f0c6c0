// The processor-specific code, chosen once: one table of kernels for the
// level that the processor and QUORVANDEL_ISA allow, picked when it is first
// asked for, so that nothing else looks at the processor. Its callers call
// through it once a chunk or a block, never a value.
#ifndef QUORVANDEL_KERNELS_H
#define QUORVANDEL_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "core/Limits.h"

struct Kernels {
    // "portable", "avx2" or "avx512".
    const char* level;
    // toCoord(rand30()) into out[0] to out[count - 1], in that order: the
    // same values, and the same generator state after, as count calls.
    void (*drawCoords)(int* out, int count);
    // toCoord of each of r30[0] to r30[count - 1] into out.
    void (*toCoords)(const int* r30, int count, int* out);
    // count rows of k coordinates drawn as drawCoords draws them, into the
    // first k columns of rows, through chunk (room for count * k) where k is
    // below DIM; *values gets where they lie one after another. Whether all
    // are within the coordinates' limits.
    bool (*drawChecked)(int (*rows)[DIM], int count, int k, int* chunk, const int** values);
    // See DecimalWords.h; nullptr where the level has none.
    bool (*decimalWords)(const int* values, int count, std::uint64_t* words, std::uint32_t* sizes);
    char* (*decimalLines)(const int* values, int count, int cols, char* p);
    // See WideLines.h: 0 lines where the level has no wide path.
    int (*skipLinesWide)(const unsigned char* p, const unsigned char* end, int cols, int safe,
                         bool negativeOk, int maxLines, const unsigned char** stop);
    // SHA-256's compression of count blocks of 64 bytes into h.
    void (*sha256Blocks)(std::uint32_t (&h)[8], const unsigned char* blocks, std::size_t count);
};

const Kernels& kernels();

#endif
