// A test's file as number-by-number "%d" formatting gives it, built
// independently of the program's writer, for the tests to compare with.
#ifndef QUORVANDEL_REFERENCE_FORMAT_H
#define QUORVANDEL_REFERENCE_FORMAT_H

#include <cstdio>
#include <string>

#include "core/Limits.h"

inline std::string referenceTest(int n, int k, int q, const int (*a)[DIM], const int (*b)[DIM])
{
    std::string s;
    char num[16];
    const auto put = [&](int v, char sep) {
        std::snprintf(num, sizeof num, "%d%c", v, sep);
        s += num;
    };
    put(n, ' ');
    put(k, '\n');
    for (int i = 0; i < n; ++i) {
        for (int d = 0; d < k; ++d) put(a[i][d], d + 1 == k ? '\n' : ' ');
    }
    put(q, '\n');
    for (int i = 0; i < q; ++i) {
        for (int d = 0; d < k; ++d) put(b[i][d], d + 1 == k ? '\n' : ' ');
    }
    return s;
}

#endif
