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
    // toCoord(rand30()) into out[0] to out[m - 1], in that order, for the
    // most whole sets of 16 lanes within count, drawn from the generator
    // state `state` (runtime::randState, or a thread's own): the same
    // values, and the same state after, as m calls. Returns m; the rest are
    // the caller's, one by one.
    int (*drawLanes)(std::uint64_t& state, int* out, int count);
    // count rows of k coordinates, every one drawn from state as drawLanes
    // draws, into the first k columns of rows, through chunk (room for
    // count * k) where k is below DIM; *values gets where they lie one after
    // another. rows null: into chunk alone. Whether all are within the
    // coordinates' limits.
    bool (*drawChecked)(std::uint64_t& state, int (*rows)[DIM], int count, int k, int* chunk,
                        const int** values);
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
