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

bool checkRule(const InputRule& rule, int v)
{
    if (ruleHolds(rule, v)) return true;
    char message[128];
    rangeMessage(message, sizeof message, rule, v);
    std::fprintf(stderr, "%s\n", message);
    return false;
}

}  // namespace

bool checkSizes() { return checkRule(N_RULE, n) && checkRule(K_RULE, k) && checkRule(Q_RULE, q); }

bool checkCoordinate(int v) { return checkRule(COORD_RULE, v); }

bool checkValues(const int* values, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!checkCoordinate(values[i])) return false;
    }
    return true;
}
