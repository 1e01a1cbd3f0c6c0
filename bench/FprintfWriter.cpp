// The straightforward writer, for the benchmark only: the same tests, the
// same draws, every number through its own fprintf.
#include <cstdio>

#include "Platform.h"
#include "QuorvandelTestgen.h"

namespace {

const int PLAN[numTests + 1][3] = {
    {0, 0, 0},           {100, 1, 10},      {10000, 1, 10000}, {100000, 1, 100000}, {100000, 1, 100000},
    {1, 2, 100000},      {2000, 2, 1000},   {10000, 2, 20000}, {50000, 2, 50000},   {100000, 2, 100000},
    {100000, 2, 100000}, {20000, 3, 20000}, {50000, 3, 50000}, {100000, 3, 100000}, {30000, 4, 30000},
    {60000, 4, 60000},   {90000, 4, 90000}, {40000, 5, 40000}, {60000, 5, 60000},   {80000, 5, 80000},
    {100000, 5, 100000},
};

void printRows(std::FILE* f, const int (*rows)[DIM], int count)
{
    for (int i = 0; i < count; ++i) {
        for (int d = 0; d < k; ++d) std::fprintf(f, "%d%c", rows[i][d], d + 1 == k ? '\n' : ' ');
    }
}

}  // namespace

int main()
{
    platform::srand(42);
    for (int test = 0; test <= numTests; ++test) {
        std::fprintf(stderr, "Generating test %d...\n", test);
        if (test == 0) {
            sampleInput();
        } else {
            genTest(PLAN[test][0], PLAN[test][1], PLAN[test][2]);
        }
        char fileName[32];
        std::snprintf(fileName, sizeof fileName, "Quorvandel.%02d.in", test);
        std::FILE* f = std::fopen(fileName, "w");
        if (f == nullptr) return 1;
        std::fprintf(f, "%d %d\n", n, k);
        printRows(f, a, n);
        std::fprintf(f, "%d\n", q);
        printRows(f, b, q);
        if (std::fclose(f) != 0) return 1;
    }
    std::fprintf(stderr, "Generated all tests successfully.\n");
    return 0;
}
