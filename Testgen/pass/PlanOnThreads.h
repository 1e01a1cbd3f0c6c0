// The tests of the plan made on several threads, each from a pass of its
// own, and taken in turn on the calling thread, as the walk of the plan
// takes them one after another: what every mode that makes tests on
// threads shares.
#ifndef QUORVANDEL_PLAN_ON_THREADS_H
#define QUORVANDEL_PLAN_ON_THREADS_H

#include <atomic>

#include "base/BlockSink.h"
#include "base/FunctionRef.h"
#include "pass/OnePass.h"

struct PlanOnThreads {
    // Threads, at most MAX_OWN_PASSES of them.
    int threads;
    // On the calling thread, as each test is begun, the sample first:
    // whether a test after it is to be made (false: take says why).
    FunctionRef<bool(int test)> begin;
    // The sample, test 0, on the calling thread at once, as one thread
    // makes it (it draws nothing), its broken limit said as it goes.
    FunctionRef<Made()> sample;
    // Test test (1 to numTests) on a thread, from pass, which that thread,
    // number worker, alone uses; stop as JobsInOrder's work has it.
    FunctionRef<Made(int test, OwnPass& pass, int worker, const std::atomic<bool>& stop)> make;
    // In turn on the calling thread, once a thread's broken limit is said
    // (and REFUSED for one that begin left unmade): false stops the walk.
    FunctionRef<bool(int test, Made made)> take;
};

// Walks the plan so, largest first: whether every test was taken and take
// kept on.
bool walkPlanOnThreads(const PlanOnThreads& plan);

#endif
