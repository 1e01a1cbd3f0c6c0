#include "modes/Verify.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QuorvandelTestgen.h"
#include "io/Report.h"
#include "platform/Platform.h"
#include "set/CompareFile.h"
#include "set/SetFolders.h"

namespace {

// One line for a file that is not right; true if it is not.
bool report(Comparison& c, const char* name)
{
    switch (c.problem) {
        case Mismatch::DIFFERS:
            std::printf("%s: differs at line %lld\n", name, mismatchLine(c));
            break;
        case Mismatch::ENDS_EARLY:
            std::printf("%s: ends early at line %lld\n", name, mismatchLine(c));
            break;
        case Mismatch::MORE_AFTER:
            std::printf("%s: has more after the last line\n", name);
            break;
        case Mismatch::MIXES:
            std::printf("%s: mixes line ends at line %lld\n", name, mismatchLine(c));
            break;
        case Mismatch::READ_FAILED:
            std::printf("%s: cannot be read (%s)\n", name, std::strerror(c.readErr));
            break;
        case Mismatch::NONE:
            return false;
    }
    return true;
}

// One comparison at a time; its block is too large for the stack.
Comparison comparison;

// The files checked so far against the plan.
struct Check {
    const SetFolders* set;
    int bad;
    // A file that cannot be read is not known to be the set, nor not to be.
    bool unreadable;
    bool brokenLimit;
    // Something in the folder a layout owns that is not its own file.
    bool foreign;
};

// Opens name in the layout's folder folderIndex (-1: the set's folder) to
// compare, or says why not, counting it as bad; the name shown in shown.
std::FILE* openToCompare(Check& check, int folderIndex, const char* name, char (&shown)[LAYOUT_PATH_ROOM])
{
    const SetFolders& set = *check.set;
    layoutPath(*set.layout, folderIndex, name, shown);
    if (folderIndex >= 0 && !set.there[folderIndex]) {
        std::printf("%s: missing\n", shown);
        ++check.bad;
        return nullptr;
    }
    // Only a regular file: opening a FIFO or a device could block, or read forever.
    const platform::Opened opened = platform::openRegularFile(setFolder(set, folderIndex), name);
    if (opened.stream == nullptr) {
        if (opened.other) {
            std::printf("%s: not a regular file\n", shown);
        } else if (opened.err == ENOENT) {
            std::printf("%s: missing\n", shown);
        } else {
            std::printf("%s: cannot be read (%s)\n", shown, std::strerror(opened.err));
            check.unreadable = true;
        }
        ++check.bad;
    }
    return opened.stream;
}

// What the comparison of an open file came to, said; then closed.
void endCheck(Comparison& c, Check& check, Made made, const char* shown)
{
    if (endComparison(c, made) == Mismatch::READ_FAILED) check.unreadable = true;
    if (report(c, shown)) ++check.bad;
    std::fclose(c.file);
}

// Makes the test and compares its file with it; false only when the test
// broke a limit.
bool checkNextFile(int test, Check& check)
{
    const Layout& layout = *check.set->layout;
    char name[FILE_NAME_ROOM], shown[LAYOUT_PATH_ROOM];
    const int at = testPlace(layout, test, name);
    std::FILE* file = openToCompare(check, at, name, shown);
    if (file == nullptr) {
        // Made even so: every later test depends on its draws.
        makeTest(test);
        return true;
    }
    Comparison& c = comparison;
    beginComparison(c, file);
    auto compare = [](const char* expected, std::size_t count) {
        return compareNext(comparison, expected, count);
    };
    // A layout's files of LF alone are the set only so.
    const LineEnd ends = layout.lfOnly ? LineEnd::LF : firstLineEnd(c);
    const Made made = makeAndPutTest(test, compare, ends);
    if (made == Made::BROKEN_LIMIT) {
        std::fclose(file);
        check.brokenLimit = true;
        return false;
    }
    endCheck(c, check, made, shown);
    return true;
}

// The layout's own file, byte for byte, and nothing else in its folder.
void checkOwnFile(Check& check)
{
    const SetFolders& set = *check.set;
    const Layout& layout = *set.layout;
    char shown[LAYOUT_PATH_ROOM];
    if (std::FILE* file = openToCompare(check, layout.ownFolder, layout.ownName, shown)) {
        Comparison& c = comparison;
        beginComparison(c, file);
        auto compare = [](const char* expected, std::size_t count) {
            return compareNext(comparison, expected, count);
        };
        const Made made = putOwnFile(layout, compare);
        // Its bytes are one file's: other line ends are a difference like any.
        if (c.problem == Mismatch::MIXES) c.problem = Mismatch::DIFFERS;
        endCheck(c, check, made, shown);
    }
    if (!set.there[layout.ownFolder]) return;
    // Its folder goes to the judge whole: anything else there would too.
    auto foreign = [&](const char* name, int) {
        layoutPath(layout, layout.ownFolder, name, shown);
        std::printf(NOT_OWN_FILE, shown, layout.ownName);
        std::putchar('\n');
        check.foreign = true;
    };
    if (const int err = listOwnFolder(set, false, foreign)) {
        layoutPath(layout, layout.ownFolder, "", shown);
        std::printf("%s: cannot be read (%s)\n", shown, std::strerror(err));
        check.unreadable = true;
    }
}

}  // namespace

int verifySet(const char* dir, bool quiet, const Layout& layout)
{
    SetFolders set;
    auto keepOn = [](int) { return true; };
    const SetOpened o = openSet(set, dir, layout, LineEnd::LF, false, keepOn);
    if (o.err != 0) {
        char path[platform::PATH_ROOM];
        setFolderPath(set, o.at, path);
        sayError(o.err, "cannot read %s", path);
        closeSet(set);
        return 2;
    }
    // A folder that is no folder, said once: its files are then missing.
    for (int f = 0; f < layout.folderCount; ++f) {
        if (!set.notFolder[f]) continue;
        char inSet[LAYOUT_PATH_ROOM];
        layoutPath(layout, layout.folders[f].parent, layout.folders[f].name, inSet);
        std::printf("%s: not a folder\n", inSet);
    }
    Check check = {&set, 0, false, false, false};
    walkPlan([&check](int test) { return checkNextFile(test, check); });
    const bool hasOwn = layout.ownFolder >= 0;
    if (hasOwn && !check.brokenLimit) checkOwnFile(check);
    closeSet(set);
    // The plan holds the limits: a test that broke one (reported) is no set to compare with.
    if (check.brokenLimit) return 2;
    const int bad = check.bad;
    const int files = numTests + 1 + (hasOwn ? 1 : 0);
    if (bad == 0) {
        if (!quiet) std::printf("all %d files are the set\n", files);
    } else {
        std::printf("%d of %d files %s not the set\n", bad, files, bad == 1 ? "is" : "are");
    }
    if (check.unreadable) return 2;
    return bad == 0 && !check.foreign ? 0 : 1;
}
