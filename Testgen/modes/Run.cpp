#include "modes/Run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QuorvandelTestgen.h"
#include "io/Report.h"
#include "io/SafeReplace.h"
#include "platform/Platform.h"

namespace {

bool isOwnName(const LayoutShape& shape, int folderIndex, const char* name, std::size_t len)
{
    return shape.ownFolder >= 0 && folderIndex == shape.ownFolder && std::strlen(shape.ownName) == len &&
           std::strncmp(name, shape.ownName, len) == 0;
}

// The folder that the layout owns holds its own file alone, and its
// temporary files, which are regular files of this user's of one link (a
// dead run's, or another's at the same time): anything else there (an
// older validator's build script, a folder under a temporary file's name,
// say) would go on to the judge beside it. Each such entry is said.
bool holdsOnlyOwn(const RunSettings& run, int folderIndex)
{
    const LayoutShape& shape = layoutShape(run.layout);
    bool only = true;
    auto look = [&](const char* name) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
        const std::size_t len = std::strlen(name);
        if (isOwnName(shape, folderIndex, name, len)) return;
        char path[platform::PATH_ROOM];
        runPath(run, folderIndex, name, path);
        const std::size_t target = tempTarget(name);
        if (target > 0 && isOwnName(shape, folderIndex, name, target)) {
            const platform::Found found = platform::findEntry(run.folders[folderIndex], name);
            // Gone since the listing: renamed into place, or removed.
            if (found.err == 0 && (!found.there || found.ownPlain)) return;
            if (found.err != 0) {
                sayError(found.err, "cannot check %s", path);
                only = false;
                return;
            }
        }
        say(NOT_OWN_FILE, path, shape.ownName);
        only = false;
    };
    const int err = platform::forEachFile(run.folders[folderIndex], look);
    if (err != 0) {
        char path[platform::PATH_ROOM];
        runFolderPath(run, folderIndex, path);
        sayError(err, "cannot read %s", path);
        return false;
    }
    return only;
}

// Opens the layout's folders in the run's, each made if missing and none
// followed; the folder it owns must hold nothing else. count gets how many
// were opened, for closing.
bool openLayoutFolders(RunSettings& run, int& count)
{
    const LayoutShape& shape = layoutShape(run.layout);
    for (count = 0; count < shape.folderCount; ++count) {
        const LayoutFolder& f = shape.folders[count];
        const platform::FolderMade made =
            platform::enterFolder(runFolder(run, f.parent), f.name, run.folders[count]);
        if (made.err != 0) {
            char path[platform::PATH_ROOM];
            runFolderPath(run, count, path);
            sayError(made.err, made.made || made.found ? "cannot use %s" : "cannot create %s", path);
            return false;
        }
        if (count == shape.ownFolder && !holdsOnlyOwn(run, count)) {
            ++count;
            return false;
        }
    }
    return true;
}

// Whether a file of the run's goes into the layout's folder folderIndex.
bool holdsFiles(const RunSettings& run, int folderIndex)
{
    char fileName[32];
    for (int test = 0; test <= numTests; ++test) {
        if (testPlace(run.layout, test, fileName) == folderIndex) return true;
    }
    return folderIndex >= 0 && folderIndex == layoutShape(run.layout).ownFolder;
}

void removeRunLeftovers(const RunSettings& run)
{
    const LayoutShape& shape = layoutShape(run.layout);
    for (int f = -1; f < shape.folderCount; ++f) {
        if (!holdsFiles(run, f)) continue;
        auto isTarget = [&](const char* name, std::size_t len) {
            return isTestNameIn(run.layout, f, name, len) || isOwnName(shape, f, name, len);
        };
        char path[platform::PATH_ROOM];
        runFolderPath(run, f, path);
        removeLeftovers(runFolder(run, f), path, isTarget);
    }
}

// Whether each folder the run wrote into still stands under its name, in
// its parent, as the very folder it opened: a layout's not followed, the
// run's as it was named at the start. The last look of the final check, so
// that what the files' looks through the folders' handles found is what
// their paths lead to.
bool foldersStand(const RunSettings& run)
{
    const LayoutShape& shape = layoutShape(run.layout);
    for (int f = shape.folderCount - 1; f >= -1; --f) {
        // The current folder has no name to check.
        if (f < 0 && std::strcmp(run.folderName, ".") == 0) continue;
        const platform::Found now =
            f < 0 ? platform::findPath(run.folderName)
                  : platform::findEntry(runFolder(run, shape.folders[f].parent), shape.folders[f].name);
        if (now.err == 0 && now.there && platform::sameId(now.id, runFolder(run, f).id)) continue;
        char path[platform::PATH_ROOM];
        runFolderPath(run, f, path);
        if (now.err != 0) {
            sayError(now.err, "cannot check %s", path);
        } else {
            say("%s was moved or replaced by another program during the run", path);
        }
        return false;
    }
    return true;
}

// The run once its folders are open: its files, the leftovers, the final check.
int writeSet(RunSettings& run, bool quiet)
{
    const bool hasOwn = layoutShape(run.layout).ownFolder >= 0;
    guardReplacements();
    Replacement own;
    if (hasOwn && !printOwnFile(run, own)) return 1;
    Replacement written[numTests + 1];
    const bool complete = walkPlan([&](int test) {
        if (!quiet) std::fprintf(stderr, "Generating test %d...\n", test);
        return printPlanTest(test, run, written[test]);
    });
    if (!complete) return 1;
    // Before the final check, so that nothing slow comes after its last look.
    removeRunLeftovers(run);
    const bool whole = checkWritten(run, written, hasOwn ? &own : nullptr) &&
                       (!hasOwn || holdsOnlyOwn(run, layoutShape(run.layout).ownFolder)) && foldersStand(run);
    for (Replacement& file : written) releaseReplace(file);
    if (hasOwn) releaseReplace(own);
    if (!whole) return 1;
    if (!quiet) std::fprintf(stderr, "Generated all tests successfully.\n");
    return 0;
}

}  // namespace

int runPlan(const char* folder, LineEnd ends, bool quiet, Layout layout)
{
    RunSettings run;
    run.folderName = folder;
    run.ends = ends;
    run.layout = layout;
    // Made if missing, and opened once (not following anything put in the
    // place of the folder it made), and every file made, checked and renamed
    // in it through that handle, whatever happens to its path.
    const platform::FolderMade made = std::strcmp(folder, ".") == 0
                                          ? platform::FolderMade{EEXIST, false, false}
                                          : platform::makeFolder(folder, run.folder);
    int err = made.err;
    const bool there = made.made || err == EEXIST;
    if (err == EEXIST) err = platform::openFolder(folder, run.folder);
    if (err != 0) {
        sayError(err, there ? "cannot use %s" : "cannot create %s", folder);
        return 1;
    }
    int opened = 0;
    const int status = openLayoutFolders(run, opened) ? writeSet(run, quiet) : 1;
    while (opened > 0) platform::closeFolder(run.folders[--opened]);
    platform::closeFolder(run.folder);
    return status;
}
