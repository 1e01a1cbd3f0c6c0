#include "core/RuntimeRand.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SeedCase {
    unsigned int seed;
    std::vector<int> first;
};

// Values the original runtime gives for these seeds.
const SeedCase SEED_CASES[] = {
    {42, {175, 400, 17869, 30056, 16083, 12879, 8016, 7644}},
    {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}},
    {0, {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285}},
};

TEST(RuntimeRand, MatchesTheOriginalRuntimeAfterEachSeed)
{
    for (const SeedCase& c : SEED_CASES) {
        runtime::srand(c.seed);
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(runtime::rand(), c.first[i]) << "seed " << c.seed << ", value " << i + 1;
        }
    }
}

TEST(RuntimeRand, MillionthValueAfterSeed42)
{
    runtime::srand(42);
    int v = -1;
    for (int i = 0; i < 1000000; ++i) v = runtime::rand();
    EXPECT_EQ(v, 23967);
}

TEST(RuntimeRand, ThreeAtOnceGivesTheSameValuesAndStateAsThreeCalls)
{
    for (const unsigned int seed : {0u, 1u, 42u, 0xFFFFFFFFu, 262666941u}) {
        runtime::srand(seed);
        int expected[3];
        for (int& v : expected) v = runtime::rand();
        const int expectedNext = runtime::rand();

        runtime::srand(seed);
        int r1 = -1, r2 = -1, r3 = -1;
        runtime::rand3(r1, r2, r3);
        EXPECT_EQ(r1, expected[0]) << "seed " << seed;
        EXPECT_EQ(r2, expected[1]) << "seed " << seed;
        EXPECT_EQ(r3, expected[2]) << "seed " << seed;
        EXPECT_EQ(runtime::rand(), expectedNext) << "seed " << seed;
    }
}

TEST(RuntimeRand, SkippingJStepsLeavesTheStateOfJCalls)
{
    for (const unsigned int seed : {42u, 0xFFFFFFFFu}) {
        for (const std::uint64_t j : {0ull, 1ull, 2ull, 3ull, 64ull, 1000003ull, 4194305ull}) {
            runtime::srand(seed);
            for (std::uint64_t i = 0; i < j; ++i) runtime::rand();
            const std::uint64_t expected = runtime::randState;
            runtime::srand(seed);
            runtime::randSkip(j);
            EXPECT_EQ(runtime::randState, expected) << "seed " << seed << ", " << j << " steps";
        }
    }
}

// The period is 2^32: a jump of 2^32 steps, or of a multiple, is no move.
TEST(RuntimeRand, SkippingAWholePeriodChangesNothing)
{
    runtime::srand(42);
    runtime::randSkip(1ull << 32);
    EXPECT_EQ(runtime::randState, 42u);
    runtime::srand(42);
    for (int i = 0; i < 5; ++i) runtime::rand();
    const std::uint64_t fiveOn = runtime::randState;
    runtime::srand(42);
    runtime::randSkip(3ull << 32 | 5);
    EXPECT_EQ(runtime::randState, fiveOn);
}

}  // namespace
