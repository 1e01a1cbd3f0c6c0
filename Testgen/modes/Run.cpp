#include "modes/Run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QuorvandelTestgen.h"
#include "io/Report.h"
#include "io/SafeReplace.h"
#include "platform/Platform.h"

namespace {

bool isTestName(const char* name, std::size_t len)
{
    for (int test = 0; test <= numTests; ++test) {
        char fileName[32];
        testFileName(test, fileName);
        if (std::strlen(fileName) == len && std::strncmp(name, fileName, len) == 0) return true;
    }
    return false;
}

}  // namespace

int runPlan(const char* folder, LineEnd ends, bool quiet)
{
    RunSettings run;
    run.folderName = folder;
    run.ends = ends;
    // Made if missing, and opened once (not following anything put in the
    // place of the folder it made), and every file made, checked and renamed
    // in it through that handle, whatever happens to its path.
    const platform::FolderMade made = std::strcmp(folder, ".") == 0
                                          ? platform::FolderMade{EEXIST, false}
                                          : platform::makeFolder(folder, run.folder);
    int err = made.err;
    const bool there = made.made || err == EEXIST;
    if (err == EEXIST) err = platform::openFolder(folder, run.folder);
    if (err != 0) {
        sayError(err, there ? "cannot use %s" : "cannot create %s", folder);
        return 1;
    }
    guardReplacements();
    Replacement written[numTests + 1];
    const bool complete = walkPlan([&](int test) {
        if (!quiet) std::fprintf(stderr, "Generating test %d...\n", test);
        return printPlanTest(test, run, written[test]);
    });
    if (!complete) return 1;
    // Before the final check, so that nothing slow comes after its last look.
    removeLeftovers(run.folder, folder, isTestName);
    const bool whole = checkWritten(run, written);
    for (Replacement& file : written) releaseReplace(file);
    platform::closeFolder(run.folder);
    if (!whole) return 1;
    if (!quiet) std::fprintf(stderr, "Generated all tests successfully.\n");
    return 0;
}