#include "modes/Run.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "QuorvandelTestgen.h"
#include "io/Report.h"
#include "io/SafeReplace.h"
#include "pass/OnePass.h"
#include "platform/Platform.h"
#include "set/FinalCheck.h"
#include "set/SetFolders.h"
#include "set/WriteSetFile.h"
#include "work/JobsInOrder.h"

namespace {

// What became of a test begun on a thread, for the calling thread to take.
struct TestJob {
    Outcome begun;  // its temporary file's creation
    Made made;
    int err;  // of a refused block
    char message[LIMIT_MESSAGE_ROOM];
};

// The tests made and written on threads, as walkPlan with printTest makes
// and writes them one after another: the same progress lines, each once
// its test is begun and every test below it is in place; the same messages
// for the lowest test that fails, and nothing of any above it. Every file
// is begun, renamed and given up on this thread, so that the list a stop
// signal cleans up is changed by the thread the signal lands on alone.
bool writeTestsOnThreads(const SetFolders& set, bool quiet, int threads, Replacement* written)
{
    if (threads > MAX_OWN_PASSES) threads = MAX_OWN_PASSES;
    TestJob jobs[numTests + 1];
    bool begun[numTests + 1] = {};
    int inPlace = 0, said = 0;
    auto sayProgress = [&]() {
        for (; said <= inPlace && said <= numTests && begun[said]; ++said) {
            if (!quiet) std::fprintf(stderr, "Generating test %d...\n", said);
        }
    };
    char names[numTests + 1][FILE_NAME_ROOM];
    int places[numTests + 1];
    for (int test = 0; test <= numTests; ++test) places[test] = testPlace(*set.layout, test, names[test]);
    auto begin = [&](int test) {
        begun[test] = true;
        sayProgress();
        if (test == 0) {
            // The sample, here and now, as one thread makes it: it is first.
            auto make = [&set](BlockSink sink) { return makeAndPutTest(0, sink, set.ends); };
            jobs[0].made = writeTestFile(set, 0, written[0], make);
            return false;
        }
        jobs[test].begun = beginSetFile(set, places[test], names[test], written[test]);
        return done(jobs[test].begun);
    };
    auto work = [&](int test, int worker, const std::atomic<bool>& stop) {
        Replacement& file = written[test];
        auto write = [&](const char* data, std::size_t len) {
            if (stop.load(std::memory_order_relaxed)) return false;
            return platform::writeAll(file.stream, data, len);
        };
        OwnPass& pass = ownPass(worker);
        errno = 0;
        jobs[test].made = putPlanTestOwn(pass, test, write, set.ends);
        jobs[test].err = errno;
        if (jobs[test].made == Made::BROKEN_LIMIT)
            std::memcpy(jobs[test].message, pass.message, sizeof pass.message);
    };
    auto take = [&](int test) {
        TestJob& job = jobs[test];
        Made made = job.made;
        if (test > 0) {
            if (!done(job.begun)) {
                failSetFile(set, "write", places[test], names[test], written[test], job.begun);
                return false;
            }
            if (made == Made::BROKEN_LIMIT) std::fprintf(stderr, "%s\n", job.message);
            made = endSetFile(set, places[test], names[test], written[test], made, job.err);
        }
        // A broken limit ends the run with status 1, as any failure.
        if (made != Made::PUT) return false;
        ++inPlace;
        sayProgress();
        return true;
    };
    // Signals wait for the threads to end before anything is cleaned up.
    deferStops(true);
    const JobsInOrder plan = {numTests + 1, THREAD_ORDER.tests, threads, numTests + 1, begin, work, take};
    const int taken = doJobsInOrder(plan);
    deferStops(false);
    stopIfSignalled();
    if (inPlace == numTests + 1) return true;
    // Those begun above the one that failed leave nothing.
    for (int test = taken; test <= numTests; ++test) {
        if (!begun[test] || test == 0 || !done(jobs[test].begun)) continue;
        const Outcome o = abandonReplace(written[test]);
        if (o.removeErr != 0) {
            char path[platform::PATH_ROOM];
            setPath(set, places[test], written[test].temp, path);
            sayError(o.removeErr, "cannot remove %s", path);
        }
    }
    return false;
}

// The run once its folders are open: its files, the leftovers, the final
// check; then the answers, and their check.
int writeSet(const SetFolders& set, bool quiet, const Solution& solution, int threads)
{
    const bool hasOwn = set.layout->ownFolder >= 0;
    guardReplacements();
    Replacement own;
    if (hasOwn && !writeOwnFile(set, own)) return 1;
    Replacement written[numTests + 1];
    const bool complete = threads > 1 ? writeTestsOnThreads(set, quiet, threads, written)
                                      : walkPlan([&](int test) {
                                            if (!quiet) std::fprintf(stderr, "Generating test %d...\n", test);
                                            return printTest(test, set, written[test]);
                                        });
    if (!complete) return 1;
    // Before the final check, so that nothing slow comes after its last look.
    removeSetLeftovers(set);
    auto remake = [&set](int test, BlockSink sink) {
        seekTest(test);
        return makeAndPutTest(test, sink, set.ends);
    };
    bool whole = finalCheck(set, written, hasOwn ? &own : nullptr, remake);
    if (whole && solution.command != nullptr) {
        Replacement answers[numTests + 1];
        // Let go of as a whole, whichever were begun.
        for (Replacement& file : answers) {
            file.hold = platform::NO_HOLD;
            file.otherCount = 0;
        }
        // The folders last again, after the answers' own look.
        whole =
            writeAnswers(set, written, solution, answers) && answersStand(set, answers) && foldersStand(set);
        for (Replacement& file : answers) releaseReplace(file);
    }
    for (Replacement& file : written) releaseReplace(file);
    if (hasOwn) releaseReplace(own);
    if (!whole) return 1;
    if (!quiet) std::fprintf(stderr, "Generated all tests successfully.\n");
    return 0;
}

}  // namespace

int runPlan(const char* folder, LineEnd ends, bool quiet, const Layout& layout, const Solution& solution,
            int threads)
{
    SetFolders set;
    // The folder a layout owns must hold nothing else before anything is
    // written, nor any folder after it made.
    auto opened = [&set](int f) {
        return f != set.layout->ownFolder || !set.layout->ownsFolder || holdsOnlyOwn(set);
    };
    const SetOpened o = openSet(set, folder, layout, ends, true, solution.command != nullptr, opened);
    if (o.err != 0) {
        char path[platform::PATH_ROOM];
        setFolderPath(set, o.at, path);
        sayError(o.err, o.found ? "cannot use %s" : "cannot create %s", path);
    }
    const int status = o.err == 0 && o.at < 0 ? writeSet(set, quiet, solution, threads) : 1;
    closeSet(set);
    return status;
}
