// The platform layer's processor-specific kernels: AVX2 code for x86,
// written with the compilers' intrinsics, for work that the compilers do not
// turn into SIMD lanes by themselves. Elsewhere, and in a portable-only
// build, runsAvx2Kernels is false and the callers take their portable path.
#ifndef QUORVANDEL_PLATFORM_AVX2_H
#define QUORVANDEL_PLATFORM_AVX2_H

#include <cstdint>

namespace platform {

// Whether the kernels below were built here and this processor and system run them.
bool runsAvx2Kernels();

// The numbers in decimal, eight at a time. For each of values[0] to
// values[count - 1], within [-1009999, 1009999]: the first sizes[i] bytes
// of words[i], the lowest byte first, are the number as "%d" writes it and a
// space; the bytes after them are unspecified. False if a number and its
// space take more than the eight bytes of a word (only those below -999999
// do); its word is then unspecified. Only where runsAvx2Kernels.
bool avx2DecimalWords(const int* values, int count, std::uint64_t* words, std::uint32_t* sizes);

}  // namespace platform

#endif
