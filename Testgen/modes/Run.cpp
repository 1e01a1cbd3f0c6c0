#include "modes/Run.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "QuorvandelTestgen.h"
#include "io/Report.h"
#include "io/SafeReplace.h"
#include "pass/OnePass.h"
#include "pass/PlanOnThreads.h"
#include "platform/Platform.h"
#include "set/FinalCheck.h"
#include "set/SetFolders.h"
#include "set/WriteSetFile.h"

namespace {

// The tests made and written on threads, as walkPlan with printTest makes
// and writes them one after another: the same progress lines, each once
// its test is begun and every test below it is in place; the same messages
// for the lowest test that fails, and nothing of any above it. Every file
// is begun, renamed and given up on this thread, so that the list a stop
// signal cleans up is changed by the thread the signal lands on alone.
bool writeTestsOnThreads(const SetFolders& set, bool quiet, int threads, Replacement* written)
{
    Outcome begun[numTests + 1];  // each temporary file's creation
    int errs[numTests + 1];       // of a refused block
    bool wasBegun[numTests + 1] = {};
    int inPlace = 0, said = 0;
    auto sayProgress = [&]() {
        for (; said <= inPlace && said <= numTests && wasBegun[said]; ++said) {
            if (!quiet) std::fprintf(stderr, "Generating test %d...\n", said);
        }
    };
    char names[numTests + 1][FILE_NAME_ROOM];
    int places[numTests + 1];
    for (int test = 0; test <= numTests; ++test) places[test] = testPlace(*set.layout, test, names[test]);
    auto begin = [&](int test) {
        wasBegun[test] = true;
        sayProgress();
        if (test == 0) return false;
        begun[test] = beginSetFile(set, places[test], names[test], written[test]);
        return done(begun[test]);
    };
    // The sample as one thread writes it: it is first.
    auto sample = [&]() {
        auto make = [&set](BlockSink sink) { return makeAndPutTest(0, sink, set.ends); };
        return writeTestFile(set, 0, written[0], make);
    };
    auto make = [&](int test, OwnPass& pass, int, const std::atomic<bool>& stop) {
        std::FILE* stream = written[test].stream;
        auto write = [stream, &stop](const char* data, std::size_t len) {
            return !stop.load(std::memory_order_relaxed) && platform::writeAll(stream, data, len);
        };
        errno = 0;
        const Made made = putPlanTestOwn(pass, test, write, set.ends);
        errs[test] = errno;
        return made;
    };
    auto take = [&](int test, Made made) {
        if (test > 0) {
            if (!done(begun[test])) {
                failSetFile(set, "write", places[test], names[test], written[test], begun[test]);
                return false;
            }
            made = endSetFile(set, places[test], names[test], written[test], made, errs[test]);
        }
        // A broken limit ends the run with status 1, as any failure.
        if (made != Made::PUT) return false;
        ++inPlace;
        sayProgress();
        return true;
    };
    // Signals wait for the threads to end before anything is cleaned up.
    deferStops(true);
    walkPlanOnThreads(PlanOnThreads{threads, begin, sample, make, take});
    deferStops(false);
    stopIfSignalled();
    if (inPlace == numTests + 1) return true;
    // Those begun above the one that failed leave nothing.
    for (int test = inPlace + 1; test <= numTests; ++test) {
        if (!wasBegun[test] || !done(begun[test])) continue;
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
