#include "work/JobsInOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

namespace {

// What the jobs saw: who worked each, and what the taker found done.
struct Seen {
    std::vector<int> begun, taken, worker;
    std::vector<long long> result;
    int mostAhead = 0;
};

// Runs count jobs on threads, begun in order (empty: in turn), whose work
// leaves a result that take checks; take stops at stopAt.
int runJobs(int count, const std::vector<int>& order, int threads, int window, int stopAt, Seen& seen)
{
    seen.worker.assign(count, -1);
    seen.result.assign(count, 0);
    auto begin = [&](int job) {
        seen.begun.push_back(job);
        seen.mostAhead = std::max(seen.mostAhead, static_cast<int>(seen.begun.size() - seen.taken.size()));
        return true;
    };
    auto work = [&](int job, int worker, const std::atomic<bool>&) {
        seen.worker[job] = worker;
        long long sum = 0;
        for (int i = 0; i <= job * 1000; ++i) sum += i;
        seen.result[job] = sum;
    };
    auto take = [&](int job) {
        const long long n = job * 1000ll;
        EXPECT_EQ(seen.result[job], n * (n + 1) / 2) << "job " << job << " taken before its work was seen";
        seen.taken.push_back(job);
        return job != stopAt;
    };
    const JobsInOrder jobs = {count, order.empty() ? nullptr : order.data(), threads, window, begin, work,
                              take};
    return doJobsInOrder(jobs);
}

TEST(JobsInOrder, TakesEveryJobInTurnOnceItsWorkIsDoneWhateverOrderTheyAreBegunIn)
{
    const int count = 21;
    std::vector<int> reversed(count);
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    std::vector<int> inTurn(count);
    std::iota(inTurn.begin(), inTurn.end(), 0);
    for (const int threads : {1, 2, 3, 8, MAX_WORKERS}) {
        for (const auto* order : {&reversed, &inTurn}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads");
            Seen seen;
            EXPECT_EQ(runJobs(count, *order, threads, count, -1, seen), count);
            EXPECT_EQ(seen.begun, *order);
            EXPECT_EQ(seen.taken, inTurn);
            for (int job = 0; job < count; ++job) {
                EXPECT_GE(seen.worker[job], 0) << "job " << job << " never worked";
                EXPECT_LT(seen.worker[job], threads);
            }
        }
    }
}

TEST(JobsInOrder, StopsAtTheFirstJobWhoseTakeSaysSoAndTakesNoneAfterIt)
{
    for (const int threads : {1, 4}) {
        for (const int stopAt : {0, 7, 20}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, stop at " << stopAt);
            Seen seen;
            EXPECT_EQ(runJobs(21, {}, threads, 21, stopAt, seen), stopAt + 1);
            ASSERT_EQ(static_cast<int>(seen.taken.size()), stopAt + 1);
            EXPECT_EQ(seen.taken.back(), stopAt);
        }
    }
}

// Many jobs in turn: never more begun than the window ahead of the taking.
TEST(JobsInOrder, KeepsWithinItsWindowOverManyJobs)
{
    for (const int window : {1, 5, MAX_WINDOW}) {
        SCOPED_TRACE(::testing::Message() << "window " << window);
        Seen seen;
        EXPECT_EQ(runJobs(1000, {}, 8, window, -1, seen), 1000);
        EXPECT_LE(seen.mostAhead, window);
        EXPECT_EQ(static_cast<int>(seen.taken.size()), 1000);
        EXPECT_TRUE(std::is_sorted(seen.taken.begin(), seen.taken.end()));
    }
}

// A job that begin does itself is taken in its turn, never worked; a job
// at work when the taking stops is told so.
TEST(JobsInOrder, TakesJobsBeginDidItselfAndTellsWorkAtWorkToStop)
{
    std::vector<int> worked(3, 0), taken;
    std::atomic<bool> sawStop{false};
    auto begin = [&](int job) { return job != 0; };
    auto work = [&](int job, int, const std::atomic<bool>& stop) {
        worked[job] = 1;
        // Job 2 goes on until the stop, which comes once job 1 is taken.
        if (job == 2) {
            for (long spins = 0; !stop.load() && spins < 2000000000L; ++spins) {
            }
            sawStop = stop.load();
        }
    };
    auto take = [&](int job) {
        taken.push_back(job);
        return job != 1;
    };
    const JobsInOrder jobs = {3, nullptr, 2, 3, begin, work, take};
    EXPECT_EQ(doJobsInOrder(jobs), 2);
    EXPECT_EQ(taken, (std::vector<int>{0, 1}));
    EXPECT_EQ(worked, (std::vector<int>{0, 1, 1}));
    EXPECT_TRUE(sawStop);
}

}  // namespace
