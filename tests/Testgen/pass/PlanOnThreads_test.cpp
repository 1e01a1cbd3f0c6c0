#include "pass/PlanOnThreads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QuorvandelTestgen.h"
#include "TempFolder.h"

namespace {

// Every test's bytes as the walk of the plan makes them one after another.
std::vector<std::string> plainBytes()
{
    std::vector<std::string> bytes;
    walkPlan([&](int test) {
        std::string b;
        auto add = [&b](const char* data, std::size_t len) {
            b.append(data, len);
            return true;
        };
        makeAndPutTest(test, add, LineEnd::LF);
        bytes.push_back(b);
        return true;
    });
    return bytes;
}

TEST(PlanOnThreads, TakesEveryTestInTurnWithTheBytesOfTheWalkOfThePlan)
{
    const std::vector<std::string> plain = plainBytes();
    for (const int threads : {2, 5, MAX_OWN_PASSES}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        std::vector<std::string> bytes(numTests + 1);
        std::vector<int> taken;
        auto begin = [](int) { return true; };
        auto sample = [&]() {
            auto add = [&](const char* data, std::size_t len) {
                bytes[0].append(data, len);
                return true;
            };
            return makeAndPutTest(0, add, LineEnd::LF);
        };
        auto make = [&](int test, OwnPass& pass, int worker, const std::atomic<bool>&) {
            EXPECT_LT(worker, threads);
            auto add = [&bytes, test](const char* data, std::size_t len) {
                bytes[test].append(data, len);
                return true;
            };
            return putPlanTestOwn(pass, test, add, LineEnd::LF);
        };
        auto take = [&](int test, Made made) {
            EXPECT_EQ(made, Made::PUT);
            EXPECT_EQ(bytes[test], plain[test]) << "test " << test;
            taken.push_back(test);
            return true;
        };
        EXPECT_TRUE(walkPlanOnThreads(PlanOnThreads{threads, begin, sample, make, take}));
        ASSERT_EQ(static_cast<int>(taken.size()), numTests + 1);
        for (int test = 0; test <= numTests; ++test) EXPECT_EQ(taken[test], test);
    }
}

// A thread's broken limit is said in its test's turn, before take, and
// nothing of a later test is; a test that begin leaves unmade is never
// made, and taken as refused.
TEST(PlanOnThreads, SaysAThreadsBrokenLimitInItsTurnAndNothingAfterIt)
{
    std::vector<int> taken, made;
    std::string err;
    bool walked = true;
    err = captured(stderr, [&] {
        auto begin = [](int test) { return test != 3; };
        auto sample = []() { return Made::PUT; };
        auto make = [&](int test, OwnPass& pass, int, const std::atomic<bool>&) {
            if (test == 7 || test == 9) {
                std::snprintf(pass.message, sizeof pass.message, "broke in test %d", test);
                return Made::BROKEN_LIMIT;
            }
            return Made::PUT;
        };
        auto take = [&](int test, Made m) {
            taken.push_back(test);
            made.push_back(static_cast<int>(m));
            if (test == 7) std::fprintf(stderr, "taken %d\n", test);
            return m != Made::BROKEN_LIMIT;
        };
        walked = walkPlanOnThreads(PlanOnThreads{4, begin, sample, make, take});
    });
    EXPECT_FALSE(walked);
    EXPECT_EQ(err, "broke in test 7\ntaken 7\n");
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(made.size(), 8u);
    EXPECT_EQ(made[3], static_cast<int>(Made::REFUSED));
    EXPECT_EQ(made[7], static_cast<int>(Made::BROKEN_LIMIT));
}

}  // namespace
