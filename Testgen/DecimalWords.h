// Numbers in decimal, eight at a time (sixteen where AVX-512 runs): kernels
// in AVX2 and AVX-512 intrinsics for x86, for the formatter's bulk, which
// compilers do not turn into SIMD lanes by themselves. Elsewhere, and in a portable-only build, hasDecimalWords is
// false and the formatter takes its portable path.
#ifndef QUORVANDEL_DECIMAL_WORDS_H
#define QUORVANDEL_DECIMAL_WORDS_H

#include <cstdint>

// Whether decimalWords was built here and this processor and system run it.
bool hasDecimalWords();

// For each of values[0] to values[count - 1], within [-1009999, 1009999]:
// the first sizes[i] bytes of words[i], the lowest byte first, are the
// number as "%d" writes it and a space; the bytes after them are
// unspecified. False if a number and its space take more than the eight
// bytes of a word (only those below -999999 do); its word is then
// unspecified. Only where hasDecimalWords.
bool decimalWords(const int* values, int count, std::uint64_t* words, std::uint32_t* sizes);

#endif
