#include "DecimalWords.h"

#include "Platform.h"

#ifdef QUORVANDEL_X86_KERNELS


bool hasDecimalWords() { return platform::isa() >= platform::Isa::AVX2; }

namespace {

// The multipliers GCC would otherwise turn into longer chains of shifts and
// adds, hidden from it in registers.
struct Multipliers {
    __m256i by100, by246;
};

// The same two eight-byte halves, first the lower, in each 128-bit lane.
QUORVANDEL_AVX2 __attribute__((always_inline)) inline __m256i eachLane(std::uint64_t lower,
                                                                              std::uint64_t upper)
{
    return _mm256_set_epi64x(static_cast<long long>(upper), static_cast<long long>(lower),
                             static_cast<long long>(upper), static_cast<long long>(lower));
}

// Eight numbers; returns all ones in the lanes of those that do not fit a word.
QUORVANDEL_AVX2 __attribute__((always_inline)) inline __m256i decimalWords8(const int* values,
                                                                                   std::uint64_t* words,
                                                                                   std::uint32_t* sizes,
                                                                                   const Multipliers& m)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
    const __m256i u = _mm256_abs_epi32(v);
    // u / 10000 in single precision: u + 0.5 is exact (u < 2^20), and its
    // quotient lies at least 0.00005 from an integer, far beyond the rounding.
    const __m256i hi = _mm256_cvttps_epi32(
        _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(u), _mm256_set1_ps(0.5f)), _mm256_set1_ps(0.0001f)));
    const __m256i lo = _mm256_sub_epi32(u, _mm256_mullo_epi32(hi, _mm256_set1_epi32(10000)));
    // Both parts, each below 10000, in 16-bit lanes, and each as two pairs of
    // digits: x / 100 = (x * 5243) >> 19, exact below 43699.
    const __m256i parts = _mm256_or_si256(hi, _mm256_slli_epi32(lo, 16));
    const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(parts, _mm256_set1_epi16(5243)), 3);
    const __m256i r = _mm256_sub_epi16(parts, _mm256_mullo_epi16(q, m.by100));
    // The four pairs of numbers 0, 1, 4 and 5, and of 2, 3, 6 and 7, the
    // first pair lowest; 8 bytes a number.
    __m256i w0 = _mm256_unpacklo_epi16(q, r);
    __m256i w1 = _mm256_unpackhi_epi16(q, r);
    // A pair x as its digits: x + 246 * (x / 10) is 256 tens plus ones, so
    // digit i of a number lies in byte i ^ 1. x / 10 = (x * 6554) >> 16 below 100.
    const __m256i tenth = _mm256_set1_epi16(6554);
    w0 = _mm256_add_epi16(w0, _mm256_mullo_epi16(_mm256_mulhi_epu16(w0, tenth), m.by246));
    w1 = _mm256_add_epi16(w1, _mm256_mullo_epi16(_mm256_mulhi_epu16(w1, tenth), m.by246));
    // '0' on every digit but the first, always 0 (u < 10^7), which becomes the
    // space: a rotation then brings the digits first and the space after them.
    const __m256i chars = _mm256_set1_epi64x(0x3030303030302030);
    w0 = _mm256_add_epi8(w0, chars);
    w1 = _mm256_add_epi8(w1, chars);
    // The number of digits from the float exponent: with b bits,
    // t = (b * 1233) >> 12 is the number of digits of 2^b less one, and the
    // number has t + 1 digits, one fewer below 10^t.
    const __m256i u1 = _mm256_max_epu32(u, _mm256_set1_epi32(1));
    const __m256i bits = _mm256_sub_epi32(_mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(u1)), 23),
                                          _mm256_set1_epi32(126));
    const __m256i t = _mm256_srli_epi32(_mm256_mullo_epi16(bits, _mm256_set1_epi32(1233)), 12);
    const __m256i powers = _mm256_setr_epi32(1, 10, 100, 1000, 10000, 100000, 1000000, 10000000);
    const __m256i digits = _mm256_add_epi32(_mm256_add_epi32(t, _mm256_set1_epi32(1)),
                                            _mm256_cmpgt_epi32(_mm256_permutevar8x32_epi32(powers, t), u1));
    const __m256i sign = _mm256_srai_epi32(v, 31);
    const __m256i end = _mm256_sub_epi32(digits, sign);  // where the space goes
    const __m256i rot = _mm256_sub_epi32(_mm256_set1_epi32(8), end);
    // Byte j of a word takes digit (j + rot) & 7 of its number: the digit's
    // byte i ^ 1, 8 further for the second number of a 128-bit lane.
    const __m256i rot0 = _mm256_shuffle_epi8(rot, eachLane(0x0000000000000000, 0x0404040404040404));
    const __m256i rot1 = _mm256_shuffle_epi8(rot, eachLane(0x0808080808080808, 0x0C0C0C0C0C0C0C0C));
    const __m256i j = eachLane(0x0706050403020100, 0x0706050403020100);
    const __m256i flip = eachLane(0x0101010101010101, 0x0909090909090909);
    const __m256i seven = _mm256_set1_epi8(7);
    w0 = _mm256_shuffle_epi8(w0, _mm256_xor_si256(_mm256_and_si256(_mm256_add_epi8(rot0, j), seven), flip));
    w1 = _mm256_shuffle_epi8(w1, _mm256_xor_si256(_mm256_and_si256(_mm256_add_epi8(rot1, j), seven), flip));
    // A negative number's rotation brings a leading '0' first, which becomes
    // the minus: '0' - 3 is '-'. Only -1000000 and below have no leading '0'.
    // (A shuffle index of 0x80 gives 0.)
    const __m256i three = _mm256_and_si256(sign, _mm256_set1_epi32(3));
    w0 = _mm256_sub_epi8(w0, _mm256_shuffle_epi8(three, eachLane(0x8080808080808000, 0x8080808080808004)));
    w1 = _mm256_sub_epi8(w1, _mm256_shuffle_epi8(three, eachLane(0x8080808080808008, 0x808080808080800C)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sizes), _mm256_add_epi32(end, _mm256_set1_epi32(1)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), _mm256_permute2x128_si256(w0, w1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 4), _mm256_permute2x128_si256(w0, w1, 0x31));
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(-999999), v);
}

}  // namespace

QUORVANDEL_AVX2 bool decimalWords(const int* values, int count, std::uint64_t* words,
                                         std::uint32_t* sizes)
{
    Multipliers m = {_mm256_set1_epi16(100), _mm256_set1_epi16(246)};
    __asm__("" : "+x"(m.by100), "+x"(m.by246));
    __m256i wide = _mm256_setzero_si256();
    int i = 0;
    for (; count - i >= 8; i += 8)
        wide = _mm256_or_si256(wide, decimalWords8(values + i, words + i, sizes + i, m));
    if (i < count) {
        // The last few padded to eight.
        int rest[8] = {};
        std::uint64_t restWords[8];
        std::uint32_t restSizes[8];
        for (int r = 0; r < count - i; ++r) rest[r] = values[i + r];
        wide = _mm256_or_si256(wide, decimalWords8(rest, restWords, restSizes, m));
        for (int r = 0; r < count - i; ++r) {
            words[i + r] = restWords[r];
            sizes[i + r] = restSizes[r];
        }
    }
    return _mm256_testz_si256(wide, wide) != 0;
}

#else

bool hasDecimalWords() { return false; }
bool decimalWords(const int*, int, std::uint64_t*, std::uint32_t*) { return false; }

#endif
