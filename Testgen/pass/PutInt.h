// "%d" and a space for one number, the formatter's inner step: in a header
// of its own so that every copy of the formatter inlines it, and the tests
// hold it to snprintf and to its room.
#ifndef QUORVANDEL_PUT_INT_H
#define QUORVANDEL_PUT_INT_H

#include <array>
#include <cstring>

#include "base/Compiler.h"
#include "core/Limits.h"

// The longest number of a test as "%d" writes it, "-1000000".
constexpr int NUMBER_CHARS = 8;
static_assert(-MIN_COORD < 10000000 && MAX_COORD < 10000000 && MAX < 10000000,
              "NUMBER_CHARS holds every number");

// How far past p putInt may store: the caller must have that room, and
// overwrites what lies past the space with what follows.
constexpr int PUT_INT_ROOM = 12;
static_assert(PUT_INT_ROOM >= NUMBER_CHARS + 1, "room for the longest number and its space");

// Every number below 10000 as four digits with leading zeros and a space,
// and room for the bytes an eight-byte copy of the last one reads past it.
// Filled when the program starts: at compile time it would take more
// evaluation steps than compilers allow by default (MSVC's /constexpr:steps
// is 100000).
constexpr int QUAD_DIGITS = 4;
constexpr int QUAD_SIZE = 5;
// One eight-byte copy, whatever the length: no branch on it.
constexpr int QUAD_COPY = 8;
extern std::array<char, 10000 * QUAD_SIZE + QUAD_COPY> QUADS;

// The quotients by 10000 that the size of a number within the limits can
// have, each as it is written ("1" to "100", at most three characters, in a
// four-byte copy), with its length in the entry's last byte.
constexpr int HEAD_MAX = 100;
constexpr int HEAD_DIGITS = 3;
constexpr int HEAD_CHARS = 4;
static_assert(HEAD_MAX < 1000, "a head has at most HEAD_DIGITS digits");
constexpr int HEAD_SIZE = 8;
static_assert(-MIN_COORD / 10000 <= HEAD_MAX && MAX_COORD / 10000 <= HEAD_MAX && MAX / 10000 <= HEAD_MAX,
              "every number written has a head in HEADS");
inline constexpr std::array<char, (HEAD_MAX + 1)* HEAD_SIZE> HEADS = [] {
    std::array<char, (HEAD_MAX + 1) * HEAD_SIZE> t{};
    for (int h = 0; h <= HEAD_MAX; ++h) {
        const int digits = 1 + (h >= 10) + (h >= 100);
        for (int d = digits - 1, v = h; d >= 0; --d, v /= 10)
            t[h * HEAD_SIZE + d] = static_cast<char>('0' + v % 10);
        t[h * HEAD_SIZE + HEAD_SIZE - 1] = static_cast<char>(digits);
    }
    return t;
}();

// "%d" and a space, for the numbers of a test that passed the checks;
// returns the end of the space. Formatting is most of a run's work, so a
// number costs two table copies: the head of its size, its quotient by
// 10000, then its last four digits with the space. Random numbers defeat
// the branch predictor, so signs and lengths cost no branch: the minus is
// always stored and kept only for a negative number. The one branch left,
// for sizes below 10000, is almost always taken alike. Bytes stored past
// the space are overwritten by what follows (see PUT_INT_ROOM).
QUORVANDEL_ALWAYS_INLINE char* putInt(char* p, int v)
{
    *p = '-';
    p += v < 0;
    const unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
    const unsigned int hi = u / 10000;
    if (hi == 0) {
        const int len = 1 + (u >= 10) + (u >= 100) + (u >= 1000);
        std::memcpy(p, QUADS.data() + u * QUAD_SIZE + QUAD_DIGITS - len, QUAD_COPY);
        return p + len + 1;
    }
    const char* head = HEADS.data() + hi * HEAD_SIZE;
    std::memcpy(p, head, HEAD_CHARS);
    p += head[HEAD_SIZE - 1];
    std::memcpy(p, QUADS.data() + (u - hi * 10000) * QUAD_SIZE, QUAD_COPY);
    return p + QUAD_SIZE;
}

// At most, putInt stores the minus, the longest head and the copy of the last four digits.
static_assert(1 + HEAD_DIGITS + QUAD_COPY <= PUT_INT_ROOM, "putInt keeps within PUT_INT_ROOM");

#endif
