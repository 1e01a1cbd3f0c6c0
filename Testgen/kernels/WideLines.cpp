// The reader's fast path for the bulk of a test file, its rows of
// coordinates. Reading a number at a time costs a few dozen instructions a
// number; here 32 bytes at a time are sorted with AVX2 into digits, spaces,
// line ends and minus signs, one bit a byte, and the rules of a row are
// checked on those bit masks for all 32 bytes at once. Any doubt (a byte
// that breaks a rule, a longer number, a CR) ends the skip at the start of
// its line, and the reader's own path takes over there and reports it, so
// this path needs to know only what is certainly right. Elsewhere, and in
// the portable-only build, there is no fast path.
#include "kernels/WideLines.h"

#include <cstdint>

#ifdef QUORVANDEL_WIDE_LINES

namespace {

using std::uint32_t;
using std::uint64_t;

QUORVANDEL_AVX2 std::uint32_t bytesEqual(__m256i v, char c)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}

QUORVANDEL_AVX2 int skipAvx2(const unsigned char* p, const unsigned char* end, int cols, int safe,
                             bool negativeOk, int maxLines, const unsigned char** stop)
{
    // What the byte before the current chunk was: the line starts after a line end.
    uint32_t prevB = 1, prevM = 0, prevD = 0, zeroAtEnd = 0;
    int spaces = 0;
    int lines = 0;
    const unsigned char* lineStart = p;
    for (const unsigned char* q = p; end - q >= 32; q += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        const uint32_t D = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('0' - 1)),
                                                  _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), v))));
        const uint32_t S = bytesEqual(v, ' ');
        const uint32_t N = bytesEqual(v, '\n');
        const uint32_t M = bytesEqual(v, '-');
        const uint32_t Z = bytesEqual(v, '0');
        const uint32_t B = S | N;
        // The same, one byte on: bit i tells of byte i - 1.
        const uint32_t pB = (B << 1) | prevB;
        const uint32_t pM = (M << 1) | prevM;
        const uint32_t zeroStart = Z & (pB | pM);
        uint32_t bad = ~(D | B | M)  // nothing but digits, spaces, line ends and minus signs
                       | (M & ~pB)   // a minus only where a number starts
                       | (pM & ~D)   // and a digit after it
                       | (B & pB)    // between numbers one space, none at a line's start or end
                       | (zeroStart & pM) | ((zeroStart << 1) & D) |
                       (zeroAtEnd & D);  // no -0, no leading zero
        if (!negativeOk) bad |= M;
        // No run of more than `safe` digits: bit i of run survives if bytes i - safe to i are all digits.
        const uint64_t both = (static_cast<uint64_t>(D) << 32) | prevD;
        uint32_t run = D;
        for (int j = 1; j <= safe; ++j) run &= static_cast<uint32_t>(both >> (32 - j));
        bad |= run;
        // A bad byte belongs to the line it is in: the lines ended before it are right.
        const int firstBad = bad != 0 ? static_cast<int>(_tzcnt_u32(bad)) : 32;
        uint32_t ends = N & (firstBad == 32 ? ~0u : (1u << firstBad) - 1);
        int from = 0;
        while (ends != 0) {
            const int at = static_cast<int>(_tzcnt_u32(ends));
            spaces += _mm_popcnt_u32(
                S & static_cast<uint32_t>(((uint64_t{1} << at) - 1) & ~((uint64_t{1} << from) - 1)));
            if (spaces != cols - 1) {
                *stop = lineStart;
                return lines;
            }
            spaces = 0;
            ++lines;
            lineStart = q + at + 1;
            if (lines == maxLines) {
                *stop = lineStart;
                return lines;
            }
            from = at + 1;
            ends &= ends - 1;
        }
        if (bad != 0) break;
        spaces += _mm_popcnt_u32(S & static_cast<uint32_t>(~((uint64_t{1} << from) - 1)));
        prevB = B >> 31;
        prevM = M >> 31;
        prevD = D;
        zeroAtEnd = zeroStart >> 31;
    }
    *stop = lineStart;
    return lines;
}

}  // namespace

int skipLinesWideAvx2(const unsigned char* p, const unsigned char* end, int cols, int safe, bool negativeOk,
                      int maxLines, const unsigned char** stop)
{
    if (safe < 1 || safe > 8 || cols < 1 || maxLines < 1) return 0;
    return skipAvx2(p, end, cols, safe, negativeOk, maxLines, stop);
}

#endif

int skipLinesPortable(const unsigned char*, const unsigned char*, int, int, bool, int, const unsigned char**)
{
    return 0;
}
