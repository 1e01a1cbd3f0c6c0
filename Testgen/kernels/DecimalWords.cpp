#include "kernels/DecimalWords.h"

#include "base/Compiler.h"
#include "core/Limits.h"

#ifdef QUORVANDEL_X86_KERNELS

namespace {

// The last count - i values, fewer than a kernel's lanes, padded with
// zeros into rest, for one more step of the kernel into restWords and
// restSizes; keepTail takes back the words and sizes of the real ones.
QUORVANDEL_ALWAYS_INLINE void padTail(const int* values, int i, int count, int* rest)
{
    for (int r = 0; r < count - i; ++r) rest[r] = values[i + r];
}
QUORVANDEL_ALWAYS_INLINE void keepTail(const std::uint64_t* restWords, const std::uint32_t* restSizes, int i,
                                       int count, std::uint64_t* words, std::uint32_t* sizes)
{
    for (int r = 0; r < count - i; ++r) {
        words[i + r] = restWords[r];
        sizes[i + r] = restSizes[r];
    }
}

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

// Sixteen numbers, as decimalWords8 makes eight but with AVX-512's wider
// lanes, its bit count (vplzcntd) and its rotation of each word by a count
// of its own (vprorvq), which take the place of the shuffles. The pairs of
// digits come out with the tens first, so that no byte needs a swap.
struct Words16 {
    __m512i w0, w1;  // the words of numbers 0, 1, 4, 5, 8, 9, 12 and 13, and of the others
    __m512i sizes;   // of each number and its space, in the numbers' order
    __mmask16 wide;  // the numbers that do not fit a word
};

// The multipliers of words16, hidden from GCC as in decimalWords8.
struct Multipliers16 {
    __m512i by100, by2559, by1233;
};

QUORVANDEL_AVX512 QUORVANDEL_ALWAYS_INLINE Multipliers16 multipliers16()
{
    Multipliers16 m = {_mm512_set1_epi16(100), _mm512_set1_epi16(2559), _mm512_set1_epi32(1233)};
    __asm__("" : "+v"(m.by100), "+v"(m.by2559), "+v"(m.by1233));
    return m;
}

// spaceToEnd, in the numbers' order: what to take from the space after a
// number, in its word's lowest byte (0x16 makes it a line feed).
QUORVANDEL_AVX512 QUORVANDEL_ALWAYS_INLINE Words16 words16(__m512i v, __m512i spaceToEnd,
                                                           const Multipliers16& m)
{
    const __m512i u = _mm512_abs_epi32(v);
    // u / 10000 and its remainder, in single precision as in decimalWords8;
    // the remainder is exact there too (all below 2^24).
    const __m512 uf = _mm512_cvtepi32_ps(u);
    const __m512 hif =
        _mm512_roundscale_ps(_mm512_mul_ps(_mm512_add_ps(uf, _mm512_set1_ps(0.5f)), _mm512_set1_ps(0.0001f)),
                             _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512i hi = _mm512_cvttps_epi32(hif);
    const __m512i lo = _mm512_cvttps_epi32(_mm512_fnmadd_ps(hif, _mm512_set1_ps(10000.0f), uf));
    const __m512i parts = _mm512_or_si512(hi, _mm512_slli_epi32(lo, 16));
    const __m512i q = _mm512_srli_epi16(_mm512_mulhi_epu16(parts, _mm512_set1_epi16(5243)), 3);
    const __m512i r = _mm512_sub_epi16(parts, _mm512_mullo_epi16(q, m.by100));
    // Numbers 0, 1, 4, 5, 8, 9, 12 and 13, and the others, 8 bytes each.
    __m512i w0 = _mm512_unpacklo_epi16(q, r);
    __m512i w1 = _mm512_unpackhi_epi16(q, r);
    // A pair x as its digits, tens in the lower byte: 256 x - 2559 (x / 10).
    const __m512i tenth = _mm512_set1_epi16(6554);
    w0 = _mm512_sub_epi16(_mm512_slli_epi16(w0, 8),
                          _mm512_mullo_epi16(_mm512_mulhi_epu16(w0, tenth), m.by2559));
    w1 = _mm512_sub_epi16(_mm512_slli_epi16(w1, 8),
                          _mm512_mullo_epi16(_mm512_mulhi_epu16(w1, tenth), m.by2559));
    // The first digit, always 0, becomes the space, the others '0' to '9'.
    const __m512i chars = _mm512_set1_epi64(0x3030303030303020);
    const __m512i zero = _mm512_setzero_si512();
    w0 = _mm512_sub_epi64(_mm512_add_epi8(w0, chars), _mm512_unpacklo_epi32(spaceToEnd, zero));
    w1 = _mm512_sub_epi64(_mm512_add_epi8(w1, chars), _mm512_unpackhi_epi32(spaceToEnd, zero));
    // The number of digits from the bit count, as decimalWords8 has it from the exponent.
    const __m512i u1 = _mm512_max_epu32(u, _mm512_set1_epi32(1));
    const __m512i bits = _mm512_sub_epi32(_mm512_set1_epi32(32), _mm512_lzcnt_epi32(u1));
    const __m512i t = _mm512_srli_epi32(_mm512_mullo_epi16(bits, m.by1233), 12);
    const __m512i powers =
        _mm512_setr_epi32(1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i digits = _mm512_mask_sub_epi32(
        _mm512_add_epi32(t, one), _mm512_cmpgt_epi32_mask(_mm512_permutexvar_epi32(t, powers), u1),
        _mm512_add_epi32(t, one), one);
    const __mmask16 negative = _mm512_movepi32_mask(v);
    const __m512i end = _mm512_mask_add_epi32(digits, negative, digits, one);  // where the space goes
    // Rotated right by the bytes before the first digit (or the leading '0'
    // that becomes the minus), so that they come first and the space after.
    const __m512i rot = _mm512_slli_epi32(_mm512_sub_epi32(_mm512_set1_epi32(8), end), 3);
    w0 = _mm512_rorv_epi64(w0, _mm512_unpacklo_epi32(rot, zero));
    w1 = _mm512_rorv_epi64(w1, _mm512_unpackhi_epi32(rot, zero));
    // '0' - 3 is '-'.
    const __m512i three = _mm512_maskz_mov_epi32(negative, _mm512_set1_epi32(3));
    w0 = _mm512_sub_epi64(w0, _mm512_unpacklo_epi32(three, zero));
    w1 = _mm512_sub_epi64(w1, _mm512_unpackhi_epi32(three, zero));
    return {w0, w1, _mm512_add_epi32(end, one), _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(-999999), v)};
}

QUORVANDEL_AVX512 QUORVANDEL_ALWAYS_INLINE __mmask16 decimalWords16(const int* values, std::uint64_t* words,
                                                                    std::uint32_t* sizes,
                                                                    const Multipliers16& m)
{
    const Words16 w = words16(_mm512_loadu_si512(values), _mm512_setzero_si512(), m);
    _mm512_storeu_si512(sizes, w.sizes);
    _mm512_storeu_si512(words,
                        _mm512_permutex2var_epi64(w.w0, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), w.w1));
    _mm512_storeu_si512(words + 8,
                        _mm512_permutex2var_epi64(w.w0, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), w.w1));
    return w.wide;
}

// Each 128-bit lane's two words packed into its first s0 + s1 bytes: byte j
// takes byte j of the first word below s0, else byte j - s0 of the second.
QUORVANDEL_AVX512 QUORVANDEL_ALWAYS_INLINE __m512i packPairs(__m512i w, __m512i firstSizes)
{
    const __m512i j = _mm512_set4_epi32(0x0F0E0D0C, 0x0B0A0908, 0x07060504, 0x03020100);
    const __mmask64 second = _mm512_cmpge_epu8_mask(j, firstSizes);
    const __m512i index =
        _mm512_mask_add_epi8(j, second, j, _mm512_sub_epi8(_mm512_set1_epi8(8), firstSizes));
    return _mm512_shuffle_epi8(w, index);
}

// Which of sixteen numbers end a line of cols numbers, for each phase (the
// first number's column) of cols.
constexpr std::uint16_t lineEnds(int cols, int phase)
{
    std::uint16_t mask = 0;
    for (int i = 0; i < 16; ++i) {
        if ((phase + i + 1) % cols == 0) mask = static_cast<std::uint16_t>(mask | (1u << i));
    }
    return mask;
}
constexpr std::uint16_t LINE_ENDS[5][5] = {
    {lineEnds(1, 0), 0, 0, 0, 0},
    {lineEnds(2, 0), lineEnds(2, 1), 0, 0, 0},
    {lineEnds(3, 0), lineEnds(3, 1), lineEnds(3, 2), 0, 0},
    {lineEnds(4, 0), lineEnds(4, 1), lineEnds(4, 2), lineEnds(4, 3), 0},
    {lineEnds(5, 0), lineEnds(5, 1), lineEnds(5, 2), lineEnds(5, 3), lineEnds(5, 4)},
};
static_assert(DIM == 5, "LINE_ENDS has a row for each number of columns");

}  // namespace

QUORVANDEL_AVX512 bool decimalWordsAvx512(const int* values, int count, std::uint64_t* words,
                                          std::uint32_t* sizes)
{
    const Multipliers16 m = multipliers16();
    __mmask16 wide = 0;
    int i = 0;
    for (; count - i >= 16; i += 16) wide |= decimalWords16(values + i, words + i, sizes + i, m);
    if (i < count) {
        // The last few padded to sixteen.
        int rest[16] = {};
        std::uint64_t restWords[16];
        std::uint32_t restSizes[16];
        padTail(values, i, count, rest);
        wide |= decimalWords16(rest, restWords, restSizes, m);
        keepTail(restWords, restSizes, i, count, words, sizes);
    }
    return wide == 0;
}

// The words of two numbers at a time packed together and stored as one,
// so that placing a number costs half a store, with the line ends made in
// the words: no branch or store for a line. In two passes over up to
// GROUPS sixteens: the pairs of each sixteen, independent of each other,
// then the stores one after another, which wait on the sizes; in one pass,
// each sixteen's long chain of steps held back the next (the more so where
// a second thread shares the core).
const int GROUPS = 20;

QUORVANDEL_AVX512 char* decimalLinesAvx512(const int* values, int count, int cols, char* p)
{
    const Multipliers16 m = multipliers16();
    const __m512i toLineFeed = _mm512_set1_epi32(' ' - '\n');
    const __m512i firstOfLane = _mm512_set1_epi32(0);
    const __m512i thirdOfLane = _mm512_set1_epi32(0x08080808);
    const __m512i firstPairs = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i secondPairs = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    const int step = 16 % cols;
    alignas(64) __m512i pairs[GROUPS][2];
    alignas(64) std::uint32_t pairSizes[GROUPS][8];
    __mmask16 wide = 0;
    for (int from = 0, phase = 0; from < count; from += 16 * GROUPS) {
        const int groups = (count - from + 15) / 16 < GROUPS ? (count - from + 15) / 16 : GROUPS;
        for (int g = 0; g < groups; ++g) {
            const int i = from + 16 * g;
            // The last few padded with numbers of no size.
            const __mmask16 real = count - i >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (count - i)) - 1);
            const __m512i v = _mm512_maskz_loadu_epi32(real, values + i);
            const Words16 w = words16(v, _mm512_maskz_mov_epi32(LINE_ENDS[cols - 1][phase], toLineFeed), m);
            phase += step;
            if (phase >= cols) phase -= cols;
            wide |= w.wide;
            const __m512i sizes = _mm512_maskz_mov_epi32(real, w.sizes);
            // Each pair's first size over its lane's bytes: numbers 4l and
            // 4l + 2 lead the pairs of w0 and w1 in lane l.
            const __m512i pairs0 = packPairs(w.w0, _mm512_shuffle_epi8(sizes, firstOfLane));
            const __m512i pairs1 = packPairs(w.w1, _mm512_shuffle_epi8(sizes, thirdOfLane));
            _mm512_store_si512(&pairs[g][0], _mm512_permutex2var_epi64(pairs0, firstPairs, pairs1));
            _mm512_store_si512(&pairs[g][1], _mm512_permutex2var_epi64(pairs0, secondPairs, pairs1));
            _mm256_store_si256(
                reinterpret_cast<__m256i*>(pairSizes[g]),
                _mm512_cvtepi64_epi32(_mm512_add_epi64(_mm512_and_si512(sizes, _mm512_set1_epi64(0xFFFFFFFF)),
                                                       _mm512_srli_epi64(sizes, 32))));
        }
        for (int g = 0; g < groups; ++g) {
            const char* pair = reinterpret_cast<const char*>(pairs[g]);
            for (int k = 0; k < 8; ++k) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(pair + 16 * k)));
                p += pairSizes[g][k];
            }
        }
    }
    return wide == 0 ? p : nullptr;
}

QUORVANDEL_AVX2 bool decimalWordsAvx2(const int* values, int count, std::uint64_t* words,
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
        padTail(values, i, count, rest);
        wide = _mm256_or_si256(wide, decimalWords8(rest, restWords, restSizes, m));
        keepTail(restWords, restSizes, i, count, words, sizes);
    }
    return _mm256_testz_si256(wide, wide) != 0;
}

#endif
