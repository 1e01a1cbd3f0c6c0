#include "modes/Run.h"

#include <cstdio>

#include "QuorvandelTestgen.h"
#include "io/Report.h"
#include "io/SafeReplace.h"
#include "set/FinalCheck.h"
#include "set/SetFolders.h"
#include "set/WriteSetFile.h"

namespace {

// The run once its folders are open: its files, the leftovers, the final
// check; then the answers, and their check.
int writeSet(const SetFolders& set, bool quiet, const Solution& solution)
{
    const bool hasOwn = set.layout->ownFolder >= 0;
    guardReplacements();
    Replacement own;
    if (hasOwn && !writeOwnFile(set, own)) return 1;
    Replacement written[numTests + 1];
    const bool complete = walkPlan([&](int test) {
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

int runPlan(const char* folder, LineEnd ends, bool quiet, const Layout& layout, const Solution& solution)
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
    const int status = o.err == 0 && o.at < 0 ? writeSet(set, quiet, solution) : 1;
    closeSet(set);
    return status;
}
