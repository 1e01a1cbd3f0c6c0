#include "QuorvandelTestgen.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Coords.h"
#include "core/RuntimeRand.h"
#include "core/TextLineEnd.h"
#include "io/Report.h"
#include "io/SafeReplace.h"
#include "pass/Formatter.h"
#include "pass/OnePass.h"
#include "platform/Platform.h"

namespace {

// The sample test, stored shifted by +10 so that every value is in [0, 20].
const int coords[11][4] = {
    {7, 1, 19, 5},  {18, 6, 15, 0}, {17, 5, 6, 4},   {10, 1, 5, 20},  {20, 20, 8, 20}, {3, 18, 13, 8},
    {13, 5, 15, 1}, {1, 19, 5, 6},  {13, 15, 10, 4}, {15, 16, 19, 4}, {13, 5, 15, 1},
};
const int queries[5][4] = {
    {1, 19, 1, 9}, {17, 12, 2, 17}, {16, 15, 1, 2}, {17, 12, 2, 17}, {10, 1, 5, 20},
};
const int SAMPLE_SHIFT = 10;

bool checkRows(const int (*rows)[DIM], int count)
{
    // Nearly every test passes, so first one pass over whole rows, in SIMD
    // lanes; the columns beyond k it reads can only make it fall through to
    // the exact search below, which looks at the test's own values alone.
    // (Called once the sizes passed, so the rows lie within the table.)
    if (allInRange(&rows[0][0], count * DIM)) return true;
    for (int i = 0; i < count; ++i) {
        for (int d = 0; d < k; ++d) {
            if (!checkCoordinate(rows[i][d])) return false;
        }
    }
    return true;
}

// A test file that did not get written whole, or a name that does not lead
// to the run's file, must not be left looking valid, nor the run reported
// as a success: said once, doing "write" or "check" what stands under name
// in the layout's folder folderIndex, with the temporary file of file that
// could not be removed, if so; false for the caller to pass on.
bool fail(const RunSettings& run, const char* doing, int folderIndex, const char* name,
          const Replacement& file, const Outcome& o)
{
    char path[platform::PATH_ROOM];
    runPath(run, folderIndex, name, path);
    if (o.replaced) {
        say("%s was replaced by another program during the run", path);
    } else if (o.changing) {
        say("%s was replaced more than %d times during the final check", path, MAX_NAME_CHANGES);
    } else {
        sayError(o.err, "cannot %s %s", doing, path);
    }
    if (o.removeErr != 0) {
        runPath(run, folderIndex, file.temp, path);
        sayError(o.removeErr, "cannot remove %s", path);
    }
    return false;
}

// A test that broke a limit leaves its file empty, as it always has; made
// like a complete one, so that what stood under the name is replaced, never
// written through.
[[noreturn]] void failCheck(const RunSettings& run, int folderIndex, const char* fileName, Replacement& file)
{
    Outcome o = beginReplace(file, runFolder(run, folderIndex), fileName);
    if (done(o)) o = commitReplace(file);
    if (!done(o)) fail(run, "write", folderIndex, fileName, file, o);
    std::exit(1);
}

// After the bytes went to r's temporary file: renamed into place if all
// were put, or else given up, failed with err (the errno of the put).
Outcome endReplace(Replacement& r, bool put, int err)
{
    if (put) return commitReplace(r);
    Outcome o = abandonReplace(r);
    o.err = err;
    return o;
}

// Compares what a file holds, from where it was read to, with the bytes
// handed to matchNext; matchEnd tells whether they were all of it: 1 or 0,
// or -1 with errno set when it cannot be read.
struct FileMatch {
    std::FILE* file;
    bool same;
};

bool matchNext(FileMatch& m, const char* data, std::size_t len)
{
    static char theirs[1 << 16];
    while (m.same && len > 0) {
        const std::size_t want = len < sizeof theirs ? len : sizeof theirs;
        m.same = std::fread(theirs, 1, want, m.file) == want && std::memcmp(theirs, data, want) == 0;
        data += want;
        len -= want;
    }
    return m.same;
}

int matchEnd(FileMatch& m)
{
    if (m.same && std::fgetc(m.file) != EOF) m.same = false;
    if (std::ferror(m.file)) return -1;
    return m.same ? 1 : 0;
}

}  // namespace

int rand30()
{
    int r1, r2, r3;
    runtime::rand3(r1, r2, r3);
    return rand30Of(r1, r2, r3);
}

void genTest(int n_, int k_, int q_)
{
    n = n_;
    k = k_;
    q = q_;
    drawRows(a, n, k);
    drawRows(b, q, k);
}

void sampleInput()
{
    n = 11;
    k = 4;
    q = 5;
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < k; ++c) a[i][c] = coords[i][c] - SAMPLE_SHIFT;
    }
    for (int i = 0; i < q; ++i) {
        for (int c = 0; c < k; ++c) b[i][c] = queries[i][c] - SAMPLE_SHIFT;
    }
}

void makeTest(int test)
{
    if (test == 0) {
        sampleInput();
    } else {
        genTest(PLAN[test].n, PLAN[test].k, PLAN[test].q);
    }
}

Made makeAndPutTest(int test, BlockSink sink, LineEnd ends)
{
    if (test == 0) {
        sampleInput();
        if (!checkTest()) return Made::BROKEN_LIMIT;
        return putTest(sink, ends) ? Made::PUT : Made::REFUSED;
    }
    return genAndPutTest(PLAN[test].n, PLAN[test].k, PLAN[test].q, sink, ends);
}

void seekTest(int test)
{
    runtime::srand(SEED);
    // Three draws a coordinate; the sample draws none.
    std::uint64_t draws = 0;
    for (int t = 1; t < test; ++t) {
        draws +=
            3ull * static_cast<std::uint64_t>(PLAN[t].k) * static_cast<std::uint64_t>(PLAN[t].n + PLAN[t].q);
    }
    runtime::randSkip(draws);
}

bool checkTest() { return checkSizes() && checkRows(a, n) && checkRows(b, q); }

bool putTest(BlockSink sink, LineEnd ends) { return formatTest(n, k, q, a, b, ends, sink); }

namespace {

// printTest, with the store as it stands; or, with make, test testNum of
// the plan made while it is written, its checks on each chunk of rows.
bool writeTestFile(int testNum, bool make, const RunSettings& run, Replacement& written)
{
    char fileName[32];
    const int at = testPlace(run.layout, testNum, fileName);
    if (!make && !checkTest()) failCheck(run, at, fileName, written);
    // The bytes go to a temporary file, renamed into place once complete: the
    // test's name never holds part of a test.
    Outcome o = beginReplace(written, runFolder(run, at), fileName);
    if (!done(o)) return fail(run, "write", at, fileName, written, o);
    auto write = [&written](const char* data, std::size_t len) {
        return writeToStream(written.stream, data, len);
    };
    errno = 0;
    Made made = Made::PUT;
    if (make) {
        made = makeAndPutTest(testNum, write, run.ends);
    } else if (!putTest(write, run.ends)) {
        made = Made::REFUSED;
    }
    o = endReplace(written, made == Made::PUT, errno);
    if (made == Made::BROKEN_LIMIT) failCheck(run, at, fileName, written);
    return done(o) || fail(run, "write", at, fileName, written, o);
}

// Whether file holds exactly the bytes of test testNum of the plan (made
// again, which changes the store), or with make false, of the store as it
// stands: as matchEnd.
int holdsTest(std::FILE* file, int testNum, bool make, LineEnd ends)
{
    FileMatch m = {file, true};
    auto match = [&m](const char* data, std::size_t len) { return matchNext(m, data, len); };
    if (make) {
        seekTest(testNum);
        makeAndPutTest(testNum, match, ends);
    } else {
        putTest(match, ends);
    }
    return matchEnd(m);
}

// Success means that every name leads to a complete file of the set, and
// that each still did at the last look, which is quick: where a name led
// to another file (another run's, at the same time) whose bytes had to be
// compared, all are looked at once more after that, until a look finds
// nothing new. own, if any, is the layout's own file, checked after the
// tests.
bool checkWrittenFiles(const RunSettings& run, Replacement* written, int first, int last, bool make,
                       Replacement* own)
{
    const LayoutShape& shape = layoutShape(run.layout);
    const int end = own != nullptr ? last + 1 : last;
    // Ends, as each comparison is of a file new to its name, and each name
    // takes so many.
    for (bool compared = true; compared;) {
        compared = false;
        for (int test = first; test <= end; ++test) {
            const bool isOwn = test > last;
            Replacement& file = isOwn ? *own : written[test - first];
            bool read = false;
            const Outcome o = checkReplaced(
                file,
                [&](std::FILE* f) {
                    if (!isOwn) return holdsTest(f, test, make, run.ends);
                    FileMatch m = {f, true};
                    matchNext(m, shape.ownBytes, shape.ownLen);
                    return matchEnd(m);
                },
                read);
            compared = compared || read;
            if (!done(o)) {
                char fileName[32];
                const int at = isOwn ? shape.ownFolder : testPlace(run.layout, test, fileName);
                return fail(run, "check", at, file.target, file, o);
            }
        }
    }
    return true;
}

}  // namespace

void runPath(const RunSettings& run, int folderIndex, const char* name, char (&path)[platform::PATH_ROOM])
{
    char inSet[LAYOUT_PATH_ROOM];
    layoutPath(run.layout, folderIndex, name, inSet);
    joinPath(path, run.folderName, inSet);
}

void runFolderPath(const RunSettings& run, int folderIndex, char (&path)[platform::PATH_ROOM])
{
    if (folderIndex < 0) {
        std::snprintf(path, sizeof path, "%s", run.folderName);
        return;
    }
    const LayoutFolder& f = layoutShape(run.layout).folders[folderIndex];
    runPath(run, f.parent, f.name, path);
}

const platform::Folder& runFolder(const RunSettings& run, int folderIndex)
{
    return folderIndex < 0 ? run.folder : run.folders[folderIndex];
}

bool printTest(int testNum, const RunSettings& run, Replacement& written)
{
    return writeTestFile(testNum, false, run, written) &&
           checkWrittenFiles(run, &written, testNum, testNum, false, nullptr);
}

bool printTest(int testNum)
{
    RunSettings run;
    run.folderName = ".";
    run.ends = TEXT_LINE_END;
    run.layout = Layout::PLAIN;
    if (const int err = platform::openFolder(".", run.folder)) {
        sayError(err, "cannot use .");
        return false;
    }
    Replacement written;
    const bool ok = printTest(testNum, run, written);
    releaseReplace(written);
    platform::closeFolder(run.folder);
    return ok;
}

bool printPlanTest(int testNum, const RunSettings& run, Replacement& written)
{
    return writeTestFile(testNum, true, run, written);
}

bool checkWritten(const RunSettings& run, Replacement* written, Replacement* own)
{
    return checkWrittenFiles(run, written, 0, numTests, true, own);
}

bool printOwnFile(const RunSettings& run, Replacement& own)
{
    const LayoutShape& shape = layoutShape(run.layout);
    Outcome o = beginReplace(own, runFolder(run, shape.ownFolder), shape.ownName);
    if (done(o)) {
        errno = 0;
        const bool put = writeToStream(own.stream, shape.ownBytes, shape.ownLen);
        o = endReplace(own, put, errno);
    }
    return done(o) || fail(run, "write", shape.ownFolder, shape.ownName, own, o);
}
