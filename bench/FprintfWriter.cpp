// The straightforward writer, for the benchmark only: the same tests, the
// same draws, every number through its own fprintf.
#include <cstdio>

#include "QuorvandelTestgen.h"
#include "set/Layout.h"

namespace {

void printRows(std::FILE* f, const int (*rows)[DIM], int count)
{
    for (int i = 0; i < count; ++i) {
        for (int d = 0; d < k; ++d) std::fprintf(f, "%d%c", rows[i][d], d + 1 == k ? '\n' : ' ');
    }
}

// Makes the test and writes its file as the fprintf way does.
bool writeWithFprintf(int test)
{
    std::fprintf(stderr, "Generating test %d...\n", test);
    makeTest(test);
    char fileName[FILE_NAME_ROOM];
    testPlace(PLAIN_LAYOUT, test, fileName);
    std::FILE* f = std::fopen(fileName, "w");
    if (f == nullptr) return false;
    std::fprintf(f, "%d %d\n", n, k);
    printRows(f, a, n);
    std::fprintf(f, "%d\n", q);
    printRows(f, b, q);
    // fclose does not report an error an earlier fprintf met.
    const bool failed = std::ferror(f) != 0;
    return std::fclose(f) == 0 && !failed;
}

}  // namespace

int main()
{
    if (!walkPlan(writeWithFprintf)) return 1;
    std::fprintf(stderr, "Generated all tests successfully.\n");
    return 0;
}
