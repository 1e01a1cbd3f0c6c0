#include "work/JobsInOrder.h"

#include "platform/Platform.h"

namespace {

// Room for the jobs begun and not taken, by job number modulo it.
const int RING = MAX_WINDOW * 2;
// Threads want little stack: their buffers are their callers'.
const std::size_t WORKER_STACK = std::size_t{1} << 20;
// How often the calling thread looks for a recorded stop signal.
const double SIGNAL_LOOK_SECONDS = 0.05;

enum JobState : unsigned char { WAITING, QUEUED, DONE };

// All but stop, which a worker reads while it works, guarded by gate.
struct Shared {
    platform::Gate gate;
    const JobsInOrder* jobs;
    JobState state[RING];
    int queue[RING];
    long long queued, claimed;  // queue[pos % RING] for pos from claimed to queued
    bool allBegun;
    bool ending;
    std::atomic<bool> stop;
};

struct Worker {
    Shared* shared;
    int number;
    platform::Thread thread;
};

// Works one queued job, the lock held, and lets go of it meanwhile.
void workClaimed(Shared& s, int number)
{
    const int job = s.queue[s.claimed++ % RING];
    platform::unlockGate(s.gate);
    s.jobs->work(job, number, s.stop);
    platform::passOnStopSignals();
    platform::lockGate(s.gate);
    s.state[job % RING] = DONE;
    platform::wakeGate(s.gate);
}

void workerLoop(void* arg)
{
    Worker& w = *static_cast<Worker*>(arg);
    Shared& s = *w.shared;
    platform::lockGate(s.gate);
    for (;;) {
        if (s.ending || s.stop.load(std::memory_order_relaxed)) break;
        if (s.claimed < s.queued) {
            workClaimed(s, w.number);
        } else if (s.allBegun) {
            break;
        } else {
            platform::waitGate(s.gate, 1.0);
        }
    }
    platform::unlockGate(s.gate);
}

}  // namespace

int doJobsInOrder(const JobsInOrder& jobs)
{
    Shared s;
    platform::openGate(s.gate);
    s.jobs = &jobs;
    for (JobState& st : s.state) st = WAITING;
    s.queued = s.claimed = 0;
    s.allBegun = false;
    s.ending = false;
    s.stop.store(false);
    const int threads = jobs.threads < 1 ? 1 : (jobs.threads > MAX_WORKERS ? MAX_WORKERS : jobs.threads);
    const int window = jobs.window < 1 ? 1 : (jobs.window > MAX_WINDOW ? MAX_WINDOW : jobs.window);
    Worker workers[MAX_WORKERS];
    int started = 0;
    // Fewer threads where no more can start; none, and this one does the work.
    while (started < threads && started < jobs.count) {
        Worker& w = workers[started];
        w.shared = &s;
        w.number = started;
        if (platform::startThread(w.thread, workerLoop, &w, WORKER_STACK) != 0) break;
        ++started;
    }
    const int ahead = started > 0 ? 2 * started : 1;
    int begun = 0, taken = 0;
    platform::lockGate(s.gate);
    while (taken < jobs.count) {
        // Whether anything was begun or taken: then there may be more to do
        // before any wait.
        bool moved = false;
        while (!s.stop.load(std::memory_order_relaxed) && begun < jobs.count && begun - taken < window &&
               s.queued - s.claimed < ahead) {
            const int job = jobs.order != nullptr ? jobs.order[begun] : begun;
            ++begun;
            moved = true;
            platform::unlockGate(s.gate);
            const bool forWorker = jobs.begin(job);
            platform::lockGate(s.gate);
            if (forWorker) {
                s.queue[s.queued++ % RING] = job;
                s.state[job % RING] = QUEUED;
                platform::wakeGate(s.gate);
            } else {
                s.state[job % RING] = DONE;
            }
        }
        if (begun == jobs.count && !s.allBegun) {
            s.allBegun = true;
            platform::wakeGate(s.gate);
        }
        if (started == 0 && s.claimed < s.queued) {
            workClaimed(s, 0);
            continue;
        }
        while (taken < jobs.count && s.state[taken % RING] == DONE) {
            const int job = taken++;
            moved = true;
            platform::unlockGate(s.gate);
            const bool keepOn = jobs.take(job);
            platform::lockGate(s.gate);
            s.state[job % RING] = WAITING;
            if (!keepOn) {
                s.stop.store(true);
                break;
            }
        }
        if (s.stop.load(std::memory_order_relaxed) || taken == jobs.count) break;
        if (platform::pendingStopSignal() != 0) {
            s.stop.store(true);
            break;
        }
        // Woken as a job is done; a stop signal is looked for meanwhile.
        if (!moved) platform::waitGate(s.gate, SIGNAL_LOOK_SECONDS);
    }
    s.ending = true;
    platform::wakeGate(s.gate);
    platform::unlockGate(s.gate);
    for (int i = 0; i < started; ++i) platform::joinThread(workers[i].thread);
    platform::closeGate(s.gate);
    return taken;
}
