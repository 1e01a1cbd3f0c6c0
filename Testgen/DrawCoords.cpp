// The fast path of drawing. One call of rand30 is three generator steps in a
// row, each waiting for the one before. But the state j steps ahead is an
// affine map of the current one (RuntimeRand.h), so the 3 * LANES states of
// LANES coordinates are computed side by side from one state, independent of
// each other: straight-line code that the compiler turns into SIMD lanes.
// On x86-64 Linux it is compiled twice, for AVX2 and for any processor, and
// the loader picks one when the program starts; on x86 Windows, likewise,
// the program on its first call.
#include "DrawCoords.h"

#include <array>
#include <cstdint>

#include "Platform.h"
#include "RuntimeRand.h"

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

// The whole of drawCoords, inlined into each copy of it that is compiled for a processor.
QUORVANDEL_ALWAYS_INLINE void drawLanes(int* out, int count)
{
    std::uint32_t s = static_cast<std::uint32_t>(runtime::randState);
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
    runtime::randState = s;
    for (; i < count; ++i) {
        int r1, r2, r3;
        runtime::rand3(r1, r2, r3);
        out[i] = toCoord(rand30Of(r1, r2, r3));
    }
}

}  // namespace

#ifdef QUORVANDEL_AVX2
namespace {
QUORVANDEL_AVX2 void drawLanesAvx2(int* out, int count) { drawLanes(out, count); }
void drawLanesAnywhere(int* out, int count) { drawLanes(out, count); }
}  // namespace

void drawCoords(int* out, int count)
{
    if (platform::hasAvx2()) {
        drawLanesAvx2(out, count);
    } else {
        drawLanesAnywhere(out, count);
    }
}
#else
QUORVANDEL_CLONES void drawCoords(int* out, int count) { drawLanes(out, count); }
#endif
