// What every part of the generator stands on: the test store, the plan, the
// seed, and the pieces of the limits' checks,
// which say what they find as the checks always have.
#ifndef QUORVANDEL_STORE_H
#define QUORVANDEL_STORE_H

#include "PlanSize.h"
#include "core/InputRules.h"
#include "core/Limits.h"

// The generator is seeded once with it, so every run writes the same set.
constexpr unsigned int SEED = 42;

// The current test. Only rows below n (a) or q (b) and columns below k
// belong to it; the rest keeps what earlier tests left.
extern int n, k, q;
extern int a[MAX][DIM];
extern int b[MAX][DIM];

// The sizes of tests 1 to numTests; row 0 is the sample, which sets its own.
struct PlanRow {
    int n, k, q;
};
constexpr PlanRow PLAN[numTests + 1] = {
    {0, 0, 0},           {100, 1, 10},      {10000, 1, 10000}, {100000, 1, 100000}, {100000, 1, 100000},
    {1, 2, 100000},      {2000, 2, 1000},   {10000, 2, 20000}, {50000, 2, 50000},   {100000, 2, 100000},
    {100000, 2, 100000}, {20000, 3, 20000}, {50000, 3, 50000}, {100000, 3, 100000}, {30000, 4, 30000},
    {60000, 4, 60000},   {90000, 4, 90000}, {40000, 5, 40000}, {60000, 5, 60000},   {80000, 5, 80000},
    {100000, 5, 100000},
};

// None of the plan's tests breaks a limit of its sizes.
constexpr bool planHolds()
{
    for (int test = 1; test <= numTests; ++test) {
        const PlanRow& p = PLAN[test];
        if (!ruleHolds(N_RULE, p.n) || !ruleHolds(K_RULE, p.k) || !ruleHolds(Q_RULE, p.q)) return false;
    }
    return true;
}
static_assert(planHolds(), "the plan's sizes are within the limits");

// Tests 0 to numTests in the order that threads begin them: the sample
// first, which the calling thread makes at once, then the most coordinates
// first, so that the longest does not start last and hold up the end.
struct PlanOrder {
    int tests[numTests + 1];
};
constexpr PlanOrder largestFirst()
{
    PlanOrder order{};
    for (int i = 0; i <= numTests; ++i) order.tests[i] = i;
    auto size = [](int test) { return static_cast<long long>(PLAN[test].n + PLAN[test].q) * PLAN[test].k; };
    for (int i = 2; i <= numTests; ++i) {
        for (int j = i; j > 1 && size(order.tests[j]) > size(order.tests[j - 1]); --j) {
            const int t = order.tests[j];
            order.tests[j] = order.tests[j - 1];
            order.tests[j - 1] = t;
        }
    }
    return order;
}
constexpr PlanOrder THREAD_ORDER = largestFirst();

// The checks of n, k and q, then of each coordinate: false after the first
// broken limit, reported on standard error.
bool checkSizes();
bool checkCoordinate(int v);

// The room for the report of a broken limit.
constexpr int LIMIT_MESSAGE_ROOM = 128;
// v held to rule, as the checks above hold it: false after a broken limit,
// reported on standard error, or where message is not null, put there
// (LIMIT_MESSAGE_ROOM bytes) for the caller to say when it is its turn.
bool checkRule(const InputRule& rule, int v, char* message);

// checkCoordinate of each of count values, to the first that breaks it,
// reported as checkRule reports.
bool checkValues(const int* values, int count, char* message);

// The generator's draws that tests 1 to test - 1 of the plan take, three a
// coordinate (the sample draws none): where test test's draws begin.
constexpr unsigned long long drawsBefore(int test)
{
    unsigned long long draws = 0;
    for (int t = 1; t < test; ++t) {
        draws += 3ull * static_cast<unsigned long long>(PLAN[t].k) *
                 static_cast<unsigned long long>(PLAN[t].n + PLAN[t].q);
    }
    return draws;
}

#endif
