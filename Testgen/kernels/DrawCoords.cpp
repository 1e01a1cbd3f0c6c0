// The fast path of drawing. One call of rand30 is three generator steps in a
// row, each waiting for the one before. But the state j steps ahead is an
// affine map of the current one (RuntimeRand.h), so the 3 * LANES states of
// LANES coordinates are computed side by side from one state, independent of
// each other: straight-line code that the compiler turns into SIMD lanes.
// On x86 it is compiled for AVX2 as well, and, with the remainder taken in
// double precision, written for AVX-512; the kernel table picks one.
#include "kernels/DrawCoords.h"

#include <array>
#include <cstdint>

#include "base/Compiler.h"
#include "core/Coords.h"
#include "core/Rows.h"
#include "core/RuntimeRand.h"
#include "kernels/Isa.h"
#include "kernels/ToCoordsAvx512.h"

namespace {

const int LANES = 16;

// Lane l's three states are those 3l + 1, 3l + 2 and 3l + 3 steps ahead.
template <int OFFSET>
constexpr std::array<std::uint32_t, LANES> jumpMuls()
{
    std::array<std::uint32_t, LANES> t{};
    for (int l = 0; l < LANES; ++l) t[l] = runtime::randJumpMul(3 * l + OFFSET);
    return t;
}
template <int OFFSET>
constexpr std::array<std::uint32_t, LANES> jumpAdds()
{
    std::array<std::uint32_t, LANES> t{};
    for (int l = 0; l < LANES; ++l) t[l] = runtime::randJumpAdd(3 * l + OFFSET);
    return t;
}
constexpr std::array<std::uint32_t, LANES> MUL1 = jumpMuls<1>(), MUL2 = jumpMuls<2>(), MUL3 = jumpMuls<3>();
constexpr std::array<std::uint32_t, LANES> ADD1 = jumpAdds<1>(), ADD2 = jumpAdds<2>(), ADD3 = jumpAdds<3>();

// The whole of drawing, inlined into each copy of it that is compiled for a processor.
// The coordinates from i to count that fill no whole set of lanes, one by one.
QUORVANDEL_ALWAYS_INLINE void drawOneByOne(std::uint64_t& state, int* out, int i, int count)
{
    for (; i < count; ++i) {
        int r1, r2, r3;
        runtime::rand3(state, r1, r2, r3);
        out[i] = toCoord(rand30Of(r1, r2, r3));
    }
}

QUORVANDEL_ALWAYS_INLINE int drawLanes(std::uint64_t& state, int* out, int count)
{
    std::uint32_t s = static_cast<std::uint32_t>(state);
    int i = 0;
    for (; count - i >= LANES; i += LANES) {
        for (int l = 0; l < LANES; ++l) {
            const int r1 = runtime::randOutput(s * MUL1[l] + ADD1[l]);
            const int r2 = runtime::randOutput(s * MUL2[l] + ADD2[l]);
            const int r3 = runtime::randOutput(s * MUL3[l] + ADD3[l]);
            out[i + l] = toCoord(rand30Of(r1, r2, r3));
        }
        s = s * MUL3[LANES - 1] + ADD3[LANES - 1];
    }
    state = s;
    return i;
}

// Every one of count coordinates: the lanes, then the rest one by one.
template <int (*LANES_OF)(std::uint64_t&, int*, int)>
QUORVANDEL_ALWAYS_INLINE void drawAll(std::uint64_t& state, int* out, int count)
{
    drawOneByOne(state, out, LANES_OF(state, out, count), count);
}

// The body of each level's drawChecked, with that level's draw.
template <int (*LANES_OF)(std::uint64_t&, int*, int)>
QUORVANDEL_ALWAYS_INLINE bool drawCheckedWith(std::uint64_t& state, int (*rows)[DIM], int count, int k,
                                              int* chunk, const int** values)
{
    if (k == DIM && rows != nullptr) {
        // Full rows lie one after another: drawn straight into them.
        drawAll<LANES_OF>(state, &rows[0][0], count * DIM);
        *values = &rows[0][0];
    } else {
        drawAll<LANES_OF>(state, chunk, count * k);
        if (rows != nullptr) spreadRows(rows, chunk, count, k);
        *values = chunk;
    }
    return allInRange(*values, count * k);
}

}  // namespace

int drawLanesPortable(std::uint64_t& state, int* out, int count) { return drawLanes(state, out, count); }

bool drawCheckedPortable(std::uint64_t& state, int (*rows)[DIM], int count, int k, int* chunk,
                         const int** values)
{
    return drawCheckedWith<drawLanes>(state, rows, count, k, chunk, values);
}

#ifdef QUORVANDEL_X86_KERNELS

QUORVANDEL_AVX2 int drawLanesAvx2(std::uint64_t& state, int* out, int count)
{
    return drawLanes(state, out, count);
}

QUORVANDEL_AVX2 bool drawCheckedAvx2(std::uint64_t& state, int (*rows)[DIM], int count, int k, int* chunk,
                                     const int** values)
{
    return drawCheckedWith<drawLanes>(state, rows, count, k, chunk, values);
}

static_assert(LANES == 16, "one 512-bit register of lanes");

QUORVANDEL_AVX512 int drawLanesAvx512(std::uint64_t& state, int* out, int count)
{
    const __m512i mul1 = _mm512_loadu_si512(MUL1.data()), mul2 = _mm512_loadu_si512(MUL2.data()),
                  mul3 = _mm512_loadu_si512(MUL3.data());
    const __m512i add1 = _mm512_loadu_si512(ADD1.data()), add2 = _mm512_loadu_si512(ADD2.data()),
                  add3 = _mm512_loadu_si512(ADD3.data());
    const __m512i tenBits = _mm512_set1_epi32(0x3FF);
    std::uint32_t s = static_cast<std::uint32_t>(state);
    int i = 0;
    for (; count - i >= LANES; i += LANES) {
        const __m512i lanes = _mm512_set1_epi32(static_cast<int>(s));
        const __m512i s1 = _mm512_add_epi32(_mm512_mullo_epi32(lanes, mul1), add1);
        const __m512i s2 = _mm512_add_epi32(_mm512_mullo_epi32(lanes, mul2), add2);
        const __m512i s3 = _mm512_add_epi32(_mm512_mullo_epi32(lanes, mul3), add3);
        // Bits 19 to 28 of each state, as rand30Of takes bits 3 to 12 of its outputs.
        const __m512i r30 = _mm512_or_si512(
            _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi32(s1, 19), tenBits),
                            _mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(s2, 19), tenBits), 10)),
            _mm512_slli_epi32(_mm512_and_si512(_mm512_srli_epi32(s3, 19), tenBits), 20));
        _mm512_storeu_si512(static_cast<void*>(out + i), toCoords16(r30));
        s = s * MUL3[LANES - 1] + ADD3[LANES - 1];
    }
    state = s;
    return i;
}

QUORVANDEL_AVX512 bool drawCheckedAvx512(std::uint64_t& state, int (*rows)[DIM], int count, int k, int* chunk,
                                         const int** values)
{
    return drawCheckedWith<drawLanesAvx512>(state, rows, count, k, chunk, values);
}

#endif
