#include "core/Store.h"

#include <cstdio>

#include "platform/Platform.h"

int n, k, q;
// Aligned and advised so that the store, which the large tests go through
// whole, lies in huge pages where the system gives them.
alignas(platform::HUGE_PAGE) int a[MAX][DIM];
alignas(platform::HUGE_PAGE) int b[MAX][DIM];

namespace {

bool adviseStore()
{
    const bool forA = platform::adviseHugePages(a, sizeof a);
    const bool forB = platform::adviseHugePages(b, sizeof b);
    return forA && forB;
}
[[maybe_unused]] const bool STORE_IN_HUGE_PAGES = adviseStore();

bool checkRange(const char* name, int lo, int hi, int v)
{
    if (v >= lo && v <= hi) return true;
    std::fprintf(stderr, "%s should be in [%d, %d], but is %d.\n", name, lo, hi, v);
    return false;
}

}  // namespace

bool checkSizes()
{
    return checkRange("n", 1, MAX, n) && checkRange("k", 1, DIM, k) && checkRange("q", 1, MAX, q);
}

bool checkCoordinate(int v) { return checkRange("coordinates", MIN_COORD, MAX_COORD, v); }

bool checkValues(const int* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!checkCoordinate(values[i])) return false;
    }
    return true;
}
