// Jobs done on several threads and taken in order, on the calling thread,
// as one thread doing them one after another would take them: what a
// thread's work leaves is looked at, said and kept or dropped by the caller
// alone, job 0 first, and nothing past the first job the caller stops at
// is taken. Begun in an order of the caller's (the largest first), so that
// the longest does not start last.
#ifndef QUORVANDEL_JOBS_IN_ORDER_H
#define QUORVANDEL_JOBS_IN_ORDER_H

#include <atomic>

#include "base/FunctionRef.h"

// The most threads, and the most jobs begun and not yet taken.
constexpr int MAX_WORKERS = 64;
constexpr int MAX_WINDOW = 64;

struct JobsInOrder {
    // Jobs 0 to count - 1, begun in the order order gives (nullptr: 0 to
    // count - 1); with an order of its own, count is at most MAX_WINDOW * 2.
    int count;
    const int* order;
    // At most that many threads at once, and at most window jobs begun and
    // not yet taken (up to MAX_WINDOW; count with an order of its own).
    int threads;
    int window;
    // On the calling thread, as the job is begun: whether it is for a
    // worker (false: begin has done all of it, or found it cannot be done).
    FunctionRef<bool(int job)> begin;
    // On a thread of its own (the calling thread where none could be
    // started), numbered 0 to threads - 1 among them, so that each has its
    // own buffers; once stop is true, its result is wanted no more.
    FunctionRef<void(int job, int worker, const std::atomic<bool>& stop)> work;
    // On the calling thread, for jobs 0, 1, ... in turn, each once it is
    // done: false stops them, and no later job is taken.
    FunctionRef<bool(int job)> take;
};

// Does the jobs: the number of jobs taken, the last of them the one whose
// take returned false, if any did. Where a stop signal is only recorded
// (Windows), stops as take's false stops once one is pending. Returns once
// every thread has ended; jobs begun and not taken are then the caller's to
// undo.
int doJobsInOrder(const JobsInOrder& jobs);

#endif
