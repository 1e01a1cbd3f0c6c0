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

}  // namespace

bool checkRule(const InputRule& rule, int v, char* message)
{
    if (ruleHolds(rule, v)) return true;
    char said[LIMIT_MESSAGE_ROOM];
    rangeMessage(message != nullptr ? message : said, LIMIT_MESSAGE_ROOM, rule, v);
    if (message == nullptr) std::fprintf(stderr, "%s\n", said);
    return false;
}

bool checkSizes()
{
    return checkRule(N_RULE, n, nullptr) && checkRule(K_RULE, k, nullptr) && checkRule(Q_RULE, q, nullptr);
}

bool checkCoordinate(int v) { return checkRule(COORD_RULE, v, nullptr); }

bool checkValues(const int* values, int count, char* message)
{
    for (int i = 0; i < count; ++i) {
        if (!checkRule(COORD_RULE, values[i], message)) return false;
    }
    return true;
}
