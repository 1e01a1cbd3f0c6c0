// The limit checks' cases: a store, and changes to it that each break a
// limit or not, with the message the first broken one gets.
#ifndef QUORVANDEL_LIMIT_CASES_H
#define QUORVANDEL_LIMIT_CASES_H

#include "QuorvandelTestgen.h"

inline void fillStore(int v)
{
    for (int i = 0; i < MAX; ++i) {
        for (int c = 0; c < DIM; ++c) {
            a[i][c] = v;
            b[i][c] = v;
        }
    }
}

// A valid test of 3 points and 2 queries in 2 dimensions, with bad values
// everywhere outside it: none of them may be looked at.
inline void validStore()
{
    fillStore(MAX_COORD + 1);
    n = 3;
    k = 2;
    q = 2;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 2; ++c) {
            a[i][c] = i - c;
            b[i][c] = c - i;
        }
    }
    b[2][0] = MIN_COORD - 1;
}

struct CheckCase {
    const char* name;
    void (*change)();
    const char* message;  // nullptr when the test is written
};

inline const CheckCase CHECK_CASES[] = {
    {"valid, bad values outside the test ignored", [] {}, nullptr},
    {"n zero", [] { n = 0; }, "n should be in [1, 100000], but is 0.\n"},
    {"n above MAX", [] { n = MAX + 1; }, "n should be in [1, 100000], but is 100001.\n"},
    {"n negative", [] { n = -5; }, "n should be in [1, 100000], but is -5.\n"},
    {"k zero", [] { k = 0; }, "k should be in [1, 5], but is 0.\n"},
    {"k six before a bad q",
     [] {
         k = 6;
         q = 0;
     },
     "k should be in [1, 5], but is 6.\n"},
    {"n before k and q",
     [] {
         n = MAX + 1;
         k = 0;
         q = 0;
     },
     "n should be in [1, 100000], but is 100001.\n"},
    {"q zero", [] { q = 0; }, "q should be in [1, 100000], but is 0.\n"},
    {"q above MAX", [] { q = MAX + 1; }, "q should be in [1, 100000], but is 100001.\n"},
    {"largest sizes",
     [] {
         fillStore(0);
         n = MAX;
         k = DIM;
         q = MAX;
     },
     nullptr},
    {"coordinates at both ends pass",
     [] {
         a[0][0] = MIN_COORD;
         a[2][1] = MAX_COORD;
         b[1][1] = MIN_COORD;
         b[0][0] = MAX_COORD;
     },
     nullptr},
    {"point below the range", [] { a[1][1] = MIN_COORD - 1; },
     "coordinates should be in [-1000000, 1000000], but is -1000001.\n"},
    {"point above the range", [] { a[2][0] = MAX_COORD + 1; },
     "coordinates should be in [-1000000, 1000000], but is 1000001.\n"},
    {"first bad point reported",
     [] {
         a[0][1] = 2000000;
         a[2][0] = MIN_COORD - 1;
     },
     "coordinates should be in [-1000000, 1000000], but is 2000000.\n"},
    {"bad point before a bad query",
     [] {
         b[0][0] = -3000000;
         a[2][1] = 3000000;
     },
     "coordinates should be in [-1000000, 1000000], but is 3000000.\n"},
    {"bad query when every point is good", [] { b[1][0] = 1234567; },
     "coordinates should be in [-1000000, 1000000], but is 1234567.\n"},
    {"sizes are checked before coordinates",
     [] {
         a[0][0] = MIN_COORD - 1;
         q = 0;
     },
     "q should be in [1, 100000], but is 0.\n"},
};

#endif
