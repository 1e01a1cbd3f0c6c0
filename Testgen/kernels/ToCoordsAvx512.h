// The coordinates of sixteen rand30 values at once with AVX-512, in
// double precision: the drawing kernel's, apart so that the tests can hold
// it to toCoord for every value.
#ifndef QUORVANDEL_TO_COORDS_AVX512_H
#define QUORVANDEL_TO_COORDS_AVX512_H

#include "base/Compiler.h"
#include "core/Limits.h"
#include "kernels/Isa.h"

#ifdef QUORVANDEL_X86_KERNELS

// The remainder by 2000001 of sixteen rand30 values, in double precision,
// eight lanes at a time: (r + 0.5) / 2000001 is always at least 0.5 / 2000001
// from an integer, far beyond the 2^-52 relative error of multiplying by the
// rounded reciprocal, so its truncation is the exact quotient, and the
// remainder r - quotient * 2000001 an exact fused multiply-add.
QUORVANDEL_AVX512 QUORVANDEL_ALWAYS_INLINE __m512i toCoords16(__m512i r30)
{
    const double SPAN = MAX_COORD - MIN_COORD + 1;
    const __m512d inv = _mm512_set1_pd(1.0 / SPAN);
    const __m512d halfInv = _mm512_set1_pd(0.5 / SPAN);
    const __m512d span = _mm512_set1_pd(SPAN);
    const __m512d lo = _mm512_cvtepi32_pd(_mm512_castsi512_si256(r30));
    const __m512d hi = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(r30, 1));
    const int TRUNCATE = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m512d loQuot = _mm512_roundscale_pd(_mm512_fmadd_pd(lo, inv, halfInv), TRUNCATE);
    const __m512d hiQuot = _mm512_roundscale_pd(_mm512_fmadd_pd(hi, inv, halfInv), TRUNCATE);
    const __m256i loRem = _mm512_cvttpd_epi32(_mm512_fnmadd_pd(loQuot, span, lo));
    const __m256i hiRem = _mm512_cvttpd_epi32(_mm512_fnmadd_pd(hiQuot, span, hi));
    return _mm512_add_epi32(_mm512_inserti64x4(_mm512_castsi256_si512(loRem), hiRem, 1),
                            _mm512_set1_epi32(MIN_COORD));
}

#endif

#endif
