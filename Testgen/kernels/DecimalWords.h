// Numbers in decimal, eight at a time (sixteen where AVX-512 runs): kernels
// in AVX2 and AVX-512 intrinsics for x86, for the formatter's bulk, which
// compilers do not turn into SIMD lanes by themselves. Elsewhere, and in a
// portable-only build, the kernel table has none and the formatter takes
// its portable path.
#ifndef QUORVANDEL_DECIMAL_WORDS_H
#define QUORVANDEL_DECIMAL_WORDS_H

#include <cstdint>

#include "kernels/Isa.h"

// For each of values[0] to values[count - 1], within [-1009999, 1009999]:
// the first sizes[i] bytes of words[i], the lowest byte first, are the
// number as "%d" writes it and a space; the bytes after them are
// unspecified. False if a number and its space take more than the eight
// bytes of a word (only those below -999999 do); its word is then
// unspecified.
#ifdef QUORVANDEL_X86_KERNELS
bool decimalWordsAvx2(const int* values, int count, std::uint64_t* words, std::uint32_t* sizes);
bool decimalWordsAvx512(const int* values, int count, std::uint64_t* words, std::uint32_t* sizes);
#endif

// Lines of cols numbers each (1 to 5), from values[0] to values[count - 1],
// count a multiple of cols, within [-1009999, 1009999], as "%d" writes them,
// single spaces between and an LF after each line, written at p; returns
// their end. It may store up to DECIMAL_LINES_PAST bytes past the end, and
// 8 a number of the lines before it. nullptr if a number is below -999999;
// what was written is then unspecified. AVX-512 alone.
constexpr int DECIMAL_LINES_PAST = 16;
#ifdef QUORVANDEL_X86_KERNELS
char* decimalLinesAvx512(const int* values, int count, int cols, char* p);
#endif

#endif
