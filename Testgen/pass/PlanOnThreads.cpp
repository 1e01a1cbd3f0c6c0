/*
 * Runs the plan's tests as ordered jobs: begin makes the sample at once or clears a test for a
 * thread, work makes it from that worker's pass, and take reports the result in turn. They share
 * one slot per test.
 */
#include "pass/PlanOnThreads.h"

#include <cstdio>
#include <cstring>

#include "core/Store.h"
#include "work/JobsInOrder.h"

namespace {

// What became of each test, and a thread's broken limit until its turn.
Made made[numTests + 1];
char limitMessages[numTests + 1][LIMIT_MESSAGE_ROOM];

}  // namespace

bool walkPlanOnThreads(const PlanOnThreads& plan)
{
    auto begin = [&plan](int test) {
        const bool forThread = plan.begin(test);
        if (test == 0) {
            made[0] = plan.sample();
            return false;
        }
        if (!forThread) made[test] = Made::REFUSED;
        return forThread;
    };
    auto work = [&plan](int test, int worker, const std::atomic<bool>& stop) {
        OwnPass& pass = ownPass(worker);
        made[test] = plan.make(test, pass, worker, stop);
        // The worker's next test reuses pass, so its message must be copied out first.
        if (made[test] == Made::BROKEN_LIMIT)
            std::memcpy(limitMessages[test], pass.message, sizeof pass.message);
    };
    bool keptOn = true;
    auto take = [&](int test) {
        if (test != 0 && made[test] == Made::BROKEN_LIMIT) std::fprintf(stderr, "%s\n", limitMessages[test]);
        keptOn = plan.take(test, made[test]);
        return keptOn;
    };
    // Worker numbers index ownPass's MAX_OWN_PASSES entries.
    const int threads = plan.threads < MAX_OWN_PASSES ? plan.threads : MAX_OWN_PASSES;
    const JobsInOrder jobs = {numTests + 1, THREAD_ORDER.tests, threads, numTests + 1, begin, work, take};
    // keptOn also fails the walk when take refuses the very last test.
    return doJobsInOrder(jobs) == numTests + 1 && keptOn;
}
