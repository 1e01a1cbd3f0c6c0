#include "modes/Verify.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QuorvandelTestgen.h"
#include "io/Report.h"
#include "platform/Platform.h"

namespace {

enum Problem { NONE, DIFFERS, ENDS_EARLY, MORE_AFTER, MIXES, READ_FAILED };

// A file being compared with the set, read in fixed blocks.
struct Comparison {
    std::FILE* file;
    char buf[1 << 18];
    std::size_t pos, len;
    long long offset;  // of buf[0] in the file
    int readErr;
    Problem problem;
    long long problemAt;  // offset in the file
};

bool fail(Comparison& c, Problem p)
{
    c.problem = p;
    c.problemAt = c.offset + static_cast<long long>(c.pos);
    return false;
}

// False at the end of the file or on a read error (readErr set).
bool fill(Comparison& c)
{
    if (c.pos < c.len) return true;
    c.offset += static_cast<long long>(c.len);
    c.pos = 0;
    c.len = std::fread(c.buf, 1, sizeof c.buf, c.file);
    if (c.len == 0 && std::ferror(c.file)) c.readErr = errno != 0 ? errno : EIO;
    return c.len > 0;
}

bool endOrError(Comparison& c) { return fail(c, c.readErr != 0 ? READ_FAILED : ENDS_EARLY); }

// The line end of the file's first line, which every other must have too;
// LF when there is none in the first block (such a file differs anyway).
LineEnd firstLineEnd(Comparison& c)
{
    if (!fill(c)) return LineEnd::LF;
    const char* lineEnd = static_cast<const char*>(std::memchr(c.buf, '\n', c.len));
    return lineEnd != nullptr && lineEnd > c.buf && lineEnd[-1] == '\r' ? LineEnd::CRLF : LineEnd::LF;
}

// Where the file first differs from the set, made with the file's line ends:
// another line end there is a mix of line ends, anything else a difference.
bool classify(Comparison& c, char expected)
{
    const char ch = c.buf[c.pos];
    // An LF line in a CR LF file.
    if (expected == '\r' && ch == '\n') return fail(c, MIXES);
    // A CR LF line in an LF file.
    if (expected == '\n' && ch == '\r') {
        ++c.pos;
        if (!fill(c)) return endOrError(c);
        return fail(c, c.buf[c.pos] == '\n' ? MIXES : DIFFERS);
    }
    return fail(c, DIFFERS);
}

// Compares the next block of the set, in the file's line ends, with the
// file: whole spans at a time.
bool compareBlock(Comparison& c, const char* expected, std::size_t count)
{
    const char* e = expected;
    const char* end = expected + count;
    while (e < end) {
        if (!fill(c)) return endOrError(c);
        const std::size_t span = std::min(static_cast<std::size_t>(end - e), c.len - c.pos);
        if (std::memcmp(e, c.buf + c.pos, span) != 0) {
            const char* at = std::mismatch(e, e + span, c.buf + c.pos).first;
            c.pos += static_cast<std::size_t>(at - e);
            return classify(c, *at);
        }
        e += span;
        c.pos += span;
    }
    return true;
}

// The line of the problem, 1-based. Up to it the file matched the set, so
// its line ends are the set's: counted here, only for a file that is not
// right, so that equal spans cost one memcmp.
long long problemLine(Comparison& c)
{
    long long lines = 1;
    long long left = c.problemAt;
    std::rewind(c.file);
    while (left > 0) {
        const std::size_t want =
            left < static_cast<long long>(sizeof c.buf) ? static_cast<std::size_t>(left) : sizeof c.buf;
        const std::size_t got = std::fread(c.buf, 1, want, c.file);
        if (got == 0) break;
        lines += std::count(c.buf, c.buf + got, '\n');
        left -= static_cast<long long>(got);
    }
    return lines;
}

// One line for a file that is not right; true if it is not.
bool report(Comparison& c, const char* name)
{
    switch (c.problem) {
        case DIFFERS:
            std::printf("%s: differs at line %lld\n", name, problemLine(c));
            break;
        case ENDS_EARLY:
            std::printf("%s: ends early at line %lld\n", name, problemLine(c));
            break;
        case MORE_AFTER:
            std::printf("%s: has more after the last line\n", name);
            break;
        case MIXES:
            std::printf("%s: mixes line ends at line %lld\n", name, problemLine(c));
            break;
        case READ_FAILED:
            std::printf("%s: cannot be read (%s)\n", name, std::strerror(c.readErr));
            break;
        case NONE:
            return false;
    }
    return true;
}

// One comparison at a time; its block is too large for the stack.
Comparison comparison;

// The files checked so far against the plan.
struct Check {
    Layout layout;
    // The set's folder, and the layout's folders in it: open, or not there
    // (missing, which their files then are too).
    const platform::Folder* folder;
    platform::Folder folders[MAX_LAYOUT_FOLDERS];
    bool there[MAX_LAYOUT_FOLDERS];
    int bad;
    // A file that cannot be read is not known to be the set, nor not to be.
    bool unreadable;
    bool brokenLimit;
    // Something in the folder a layout owns that is not its own file.
    bool foreign;
};

// Opens name in the layout's folder folderIndex (-1: the set's folder) for
// c, or says why not, counting it as bad; the name shown in shown.
bool openToCompare(Comparison& c, Check& check, int folderIndex, const char* name,
                   char (&shown)[LAYOUT_PATH_ROOM])
{
    layoutPath(check.layout, folderIndex, name, shown);
    c.file = nullptr;
    if (folderIndex >= 0 && !check.there[folderIndex]) {
        std::printf("%s: missing\n", shown);
        ++check.bad;
        return false;
    }
    // Only a regular file: opening a FIFO or a device could block, or read forever.
    const platform::Opened opened =
        platform::openRegularFile(folderIndex < 0 ? *check.folder : check.folders[folderIndex], name);
    c.file = opened.stream;
    if (c.file == nullptr) {
        if (opened.other) {
            std::printf("%s: not a regular file\n", shown);
        } else if (opened.err == ENOENT) {
            std::printf("%s: missing\n", shown);
        } else {
            std::printf("%s: cannot be read (%s)\n", shown, std::strerror(opened.err));
            check.unreadable = true;
        }
        ++check.bad;
        return false;
    }
    c.pos = c.len = 0;
    c.offset = 0;
    c.readErr = 0;
    c.problem = NONE;
    return true;
}

// What the comparison of an open file came to, said; then closed.
void endComparison(Comparison& c, Check& check, const char* shown)
{
    if (c.problem == NONE && c.readErr != 0) c.problem = READ_FAILED;
    if (c.problem == READ_FAILED) check.unreadable = true;
    if (report(c, shown)) ++check.bad;
    std::fclose(c.file);
}

// Makes the test and compares its file with it; false only when the test
// broke a limit.
bool checkNextFile(int test, Check& check)
{
    char name[32], shown[LAYOUT_PATH_ROOM];
    const int at = testPlace(check.layout, test, name);
    Comparison& c = comparison;
    if (!openToCompare(c, check, at, name, shown)) {
        // Made even so: every later test depends on its draws.
        makeTest(test);
        return true;
    }
    auto compare = [](const char* expected, std::size_t count) {
        return compareBlock(comparison, expected, count);
    };
    // A layout's files of LF alone are the set only so.
    const LineEnd ends = layoutShape(check.layout).lfOnly ? LineEnd::LF : firstLineEnd(c);
    const Made made = makeAndPutTest(test, compare, ends);
    if (made == Made::BROKEN_LIMIT) {
        std::fclose(c.file);
        check.brokenLimit = true;
        return false;
    }
    if (made == Made::PUT && fill(c)) c.problem = MORE_AFTER;
    endComparison(c, check, shown);
    return true;
}

// The layout's own file, byte for byte.
void checkOwnFile(Check& check)
{
    const LayoutShape& shape = layoutShape(check.layout);
    char shown[LAYOUT_PATH_ROOM];
    Comparison& c = comparison;
    if (openToCompare(c, check, shape.ownFolder, shape.ownName, shown)) {
        if (compareBlock(c, shape.ownBytes, shape.ownLen) && fill(c)) c.problem = MORE_AFTER;
        // Its bytes are one file's: other line ends are a difference like any.
        if (c.problem == MIXES) c.problem = DIFFERS;
        endComparison(c, check, shown);
    }
    if (!check.there[shape.ownFolder]) return;
    // Its folder goes to the judge whole: anything else there would too.
    auto look = [&](const char* name) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            std::strcmp(name, shape.ownName) == 0)
            return;
        layoutPath(check.layout, shape.ownFolder, name, shown);
        std::printf(NOT_OWN_FILE, shown, shape.ownName);
        std::putchar('\n');
        check.foreign = true;
    };
    const int err = platform::forEachFile(check.folders[shape.ownFolder], look);
    if (err != 0) {
        layoutPath(check.layout, shape.ownFolder, "", shown);
        std::printf("%s: cannot be read (%s)\n", shown, std::strerror(err));
        check.unreadable = true;
    }
}

// Opens the layout's folders, each in its parent's handle and, as a run
// makes them, not following a link under its name; one that is not there,
// or is no folder (said once), leaves its files missing. False, said, when
// one cannot be read. count gets how many may be open.
bool openLayoutFolders(Check& check, const char* dir, int& count)
{
    const LayoutShape& shape = layoutShape(check.layout);
    count = 0;
    for (int f = 0; f < shape.folderCount; ++f) {
        check.there[f] = false;
        count = f + 1;
        const int parent = shape.folders[f].parent;
        if (parent >= 0 && !check.there[parent]) continue;
        const platform::Folder& up = parent < 0 ? *check.folder : check.folders[parent];
        const platform::FolderMade found =
            platform::enterFolder(up, shape.folders[f].name, check.folders[f], false);
        if (found.err == ENOENT) continue;
        char inSet[LAYOUT_PATH_ROOM];
        layoutPath(check.layout, parent, shape.folders[f].name, inSet);
        if (found.err == ELOOP || found.err == ENOTDIR) {
            std::printf("%s: not a folder\n", inSet);
            continue;
        }
        if (found.err != 0) {
            char path[platform::PATH_ROOM];
            joinPath(path, dir, inSet);
            sayError(found.err, "cannot read %s", path);
            return false;
        }
        check.there[f] = true;
    }
    return true;
}

void closeLayoutFolders(Check& check, int count)
{
    for (int f = 0; f < count; ++f) {
        if (check.there[f]) platform::closeFolder(check.folders[f]);
    }
}

}  // namespace

int verifySet(const char* dir, bool quiet, Layout layout)
{
    // Read through one handle, so that the files are all of one folder.
    platform::Folder folder;
    int err = platform::openFolder(dir, folder);
    // Listed once, so that a folder that cannot be read says so before any file.
    auto ignore = [](const char*) {};
    if (err == 0) err = platform::forEachFile(folder, ignore);
    if (err != 0) {
        sayError(err, "cannot read %s", dir);
        platform::closeFolder(folder);
        return 2;
    }
    Check check = {};
    check.layout = layout;
    check.folder = &folder;
    int opened = 0;
    if (!openLayoutFolders(check, dir, opened)) {
        closeLayoutFolders(check, opened);
        platform::closeFolder(folder);
        return 2;
    }
    walkPlan([&check](int test) { return checkNextFile(test, check); });
    const bool hasOwn = layoutShape(layout).ownFolder >= 0;
    if (hasOwn && !check.brokenLimit) checkOwnFile(check);
    closeLayoutFolders(check, opened);
    platform::closeFolder(folder);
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
