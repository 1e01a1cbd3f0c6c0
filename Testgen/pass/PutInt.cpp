/*
 * Fills, at program start, the table putInt copies last digits from.
 */
#include "pass/PutInt.h"

std::array<char, 10000 * QUAD_SIZE + QUAD_COPY> QUADS;

namespace {

bool fillQuads()
{
    for (int i = 0; i < 10000; ++i) {
        // Digits go in from the right, so 42 becomes "0042".
        for (int d = 0, v = i; d < QUAD_DIGITS; ++d, v /= 10) {
            QUADS[i * QUAD_SIZE + QUAD_DIGITS - 1 - d] = static_cast<char>('0' + v % 10);
        }
        QUADS[i * QUAD_SIZE + QUAD_DIGITS] = ' ';
    }
    return true;
}
[[maybe_unused]] const bool QUADS_FILLED = fillQuads();

}  // namespace
