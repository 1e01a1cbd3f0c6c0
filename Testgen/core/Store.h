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

// The checks of n, k and q, then of each coordinate: false after the first
// broken limit, reported on standard error.
bool checkSizes();
bool checkCoordinate(int v);

// checkCoordinate of each of count values, to the first that breaks it.
bool checkValues(const int* values, int count);

#endif
