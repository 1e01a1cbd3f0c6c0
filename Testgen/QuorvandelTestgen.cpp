#include "QuorvandelTestgen.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DrawCoords.h"
#include "Platform.h"
#include "RuntimeRand.h"
#include "SafeReplace.h"
#include "TestFormat.h"
#include "TestInChunks.h"

int n, k, q;
// Aligned and advised so that the store, which the large tests go through
// whole, lies in huge pages where the system gives them.
alignas(platform::HUGE_PAGE) int a[MAX][DIM];
alignas(platform::HUGE_PAGE) int b[MAX][DIM];

namespace {

bool adviseStore()
{
    const bool forA = platform::adviseHugePages(a, sizeof a);
    const bool forB = platform::adviseHugePages(b, sizeof b);
    return forA && forB;
}
[[maybe_unused]] const bool STORE_IN_HUGE_PAGES = adviseStore();

// The sample test, stored shifted by +10 so that every value is in [0, 20].
const int coords[11][4] = {
    {7, 1, 19, 5},  {18, 6, 15, 0}, {17, 5, 6, 4},   {10, 1, 5, 20},  {20, 20, 8, 20}, {3, 18, 13, 8},
    {13, 5, 15, 1}, {1, 19, 5, 6},  {13, 15, 10, 4}, {15, 16, 19, 4}, {13, 5, 15, 1},
};
const int queries[5][4] = {
    {1, 19, 1, 9}, {17, 12, 2, 17}, {16, 15, 1, 2}, {17, 12, 2, 17}, {10, 1, 5, 20},
};
const int SAMPLE_SHIFT = 10;

// Where the run writes and how, as runPlan was asked; the current folder
// and the platform's line ends unless told otherwise.
const char* runFolder = ".";
FileEnds runEnds = FileEnds::PLATFORM;

// n, k, q of tests 1 to numTests; row 0 is the sample, which sets its own.
constexpr int PLAN[numTests + 1][3] = {
    {0, 0, 0},           {100, 1, 10},      {10000, 1, 10000}, {100000, 1, 100000}, {100000, 1, 100000},
    {1, 2, 100000},      {2000, 2, 1000},   {10000, 2, 20000}, {50000, 2, 50000},   {100000, 2, 100000},
    {100000, 2, 100000}, {20000, 3, 20000}, {50000, 3, 50000}, {100000, 3, 100000}, {30000, 4, 30000},
    {60000, 4, 60000},   {90000, 4, 90000}, {40000, 5, 40000}, {60000, 5, 60000},   {80000, 5, 80000},
    {100000, 5, 100000},
};

int clampTo(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// Spreads rowCount rows of COLS coordinates each into the first COLS
// columns of rows; COLS fixed, so that a row is a few moves, not a call.
template <int COLS>
void spreadRows(int (*rows)[DIM], const int* chunk, int rowCount)
{
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < COLS; ++c) rows[r][c] = chunk[r * COLS + c];
    }
}

// Sizes beyond the tables stay in the store as asked, for the checks to
// report; only what fits in the tables is drawn and written.
void fillRandom(int (*rows)[DIM], int count)
{
    const int rowCount = clampTo(count, MAX);
    const int colCount = clampTo(k, DIM);
    if (colCount == 0) return;
    if (colCount == DIM) {
        // Full rows lie one after another: draw straight into them.
        drawCoords(&rows[0][0], rowCount * DIM);
        return;
    }
    // Otherwise a chunk of whole rows at a time, spread into their columns.
    const int CHUNK_ROWS = 1024;
    int chunk[CHUNK_ROWS * DIM];
    for (int i = 0; i < rowCount; i += CHUNK_ROWS) {
        const int rowsNow = rowCount - i < CHUNK_ROWS ? rowCount - i : CHUNK_ROWS;
        drawCoords(chunk, rowsNow * colCount);
        switch (colCount) {
            case 1:
                spreadRows<1>(rows + i, chunk, rowsNow);
                break;
            case 2:
                spreadRows<2>(rows + i, chunk, rowsNow);
                break;
            case 3:
                spreadRows<3>(rows + i, chunk, rowsNow);
                break;
            case 4:
                spreadRows<4>(rows + i, chunk, rowsNow);
                break;
        }
    }
}

bool checkRange(const char* name, int lo, int hi, int v)
{
    if (v >= lo && v <= hi) return true;
    std::fprintf(stderr, "%s should be in [%d, %d], but is %d.\n", name, lo, hi, v);
    return false;
}

// None of the plan's tests breaks a limit of its sizes.
constexpr bool planHolds()
{
    for (int test = 1; test <= numTests; ++test) {
        if (PLAN[test][0] < 1 || PLAN[test][0] > MAX || PLAN[test][1] < 1 || PLAN[test][1] > DIM ||
            PLAN[test][2] < 1 || PLAN[test][2] > MAX)
            return false;
    }
    return true;
}
static_assert(planHolds(), "the plan's sizes are within the limits");

bool checkRows(const int (*rows)[DIM], int count)
{
    // Nearly every test passes, so first one pass that only asks whether any
    // value of the rows is out of range, over whole rows so that it runs in
    // SIMD lanes; the columns beyond k it reads can only make it fall through
    // to the exact search below, which looks at the test's own values alone.
    // (Called once the sizes passed, so the rows lie within the table.)
    const int* values = &rows[0][0];
    const unsigned int range = static_cast<unsigned int>(MAX_COORD) - static_cast<unsigned int>(MIN_COORD);
    unsigned int outside = 0;
    for (int i = 0; i < count * DIM; ++i) {
        outside |= static_cast<unsigned int>(values[i]) - static_cast<unsigned int>(MIN_COORD) > range;
    }
    if (outside == 0) return true;
    for (int i = 0; i < count; ++i) {
        for (int d = 0; d < k; ++d) {
            if (!checkCoordinate(rows[i][d])) return false;
        }
    }
    return true;
}

// Returns false, with errno set by the failed write, when the block cannot be written.
bool writeBlock(void* file, const char* data, std::size_t len)
{
    const bool written = platform::writeAll(static_cast<std::FILE*>(file), data, len);
    stopIfSignalled();
    return written;
}

// A test file that did not get written whole must not be left looking
// valid, nor the run reported as a success. removeErr tells why its
// temporary file could not be removed, if so.
[[noreturn]] void failWrite(const char* path, int err, int removeErr = 0)
{
    std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(err != 0 ? err : EIO));
    if (removeErr != 0)
        std::fprintf(stderr, "cannot remove %s: %s\n", replaceTempName(), std::strerror(removeErr));
    std::exit(1);
}

// A test that broke a limit leaves its file empty, as it always has; made
// like a complete one, so that what stood under the name is replaced, never
// written through.
[[noreturn]] void failCheck(const char* fileName, const char* path)
{
    std::FILE* f = beginReplace(runFolder, fileName);
    if (f == nullptr) failWrite(path, errno);
    int removeErr = 0;
    const int err = endReplace(true, removeErr);
    if (err != 0) failWrite(path, err, removeErr);
    std::exit(1);
}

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
    fillRandom(a, n);
    fillRandom(b, q);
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
        genTest(PLAN[test][0], PLAN[test][1], PLAN[test][2]);
    }
}

Made makeAndPutTest(int test, BlockSink sink, void* context, LineEnd ends)
{
    if (test == 0) {
        sampleInput();
        if (!checkTest()) return Made::BROKEN_LIMIT;
        return putTest(sink, context, ends) ? Made::PUT : Made::REFUSED;
    }
    return genAndPutTest(PLAN[test][0], PLAN[test][1], PLAN[test][2], sink, context, ends);
}

void testFileName(int testNum, char (&fileName)[32])
{
    std::snprintf(fileName, sizeof fileName, "Quorvandel.%02d.in", testNum);
}

void seekTest(int test)
{
    runtime::srand(SEED);
    // Three draws a coordinate; the sample draws none.
    std::uint64_t draws = 0;
    for (int t = 1; t < test; ++t) {
        draws += 3ull * static_cast<std::uint64_t>(PLAN[t][1]) * static_cast<std::uint64_t>(PLAN[t][0] + PLAN[t][2]);
    }
    runtime::randSkip(draws);
}

bool checkSizes()
{
    return checkRange("n", 1, MAX, n) && checkRange("k", 1, DIM, k) && checkRange("q", 1, MAX, q);
}

bool checkCoordinate(int v) { return checkRange("coordinates", MIN_COORD, MAX_COORD, v); }

bool checkTest() { return checkSizes() && checkRows(a, n) && checkRows(b, q); }

bool putTest(BlockSink sink, void* context, LineEnd ends)
{
    return formatTest(n, k, q, a, b, ends, sink, context);
}

namespace {

// printTest, with the store as it stands; or, with make, test testNum of
// the plan made while it is written, its checks on each chunk of rows.
void writeTestFile(int testNum, bool make)
{
    char fileName[32];
    testFileName(testNum, fileName);
    // Messages name the file as the folder was given.
    char path[platform::PATH_ROOM];
    if (!platform::joinPath(path, runFolder, fileName)) std::snprintf(path, sizeof path, "%s", fileName);
    if (!make && !checkTest()) failCheck(fileName, path);
    // The bytes go to a temporary file, renamed into place once complete: the
    // test's name never holds part of a test.
    std::FILE* f = beginReplace(runFolder, fileName);
    if (f == nullptr) failWrite(path, errno);
    errno = 0;
    Made made = Made::PUT;
    if (make) {
        made = makeAndPutTest(testNum, writeBlock, f, lineEndOf(runEnds));
    } else if (!putTest(writeBlock, f, lineEndOf(runEnds))) {
        made = Made::REFUSED;
    }
    const bool written = made == Made::PUT;
    const int writeErr = errno;
    int removeErr = 0;
    const int endErr = endReplace(written, removeErr);
    if (made == Made::BROKEN_LIMIT) failCheck(fileName, path);
    if (!written || endErr != 0) failWrite(path, written ? endErr : writeErr, removeErr);
}

}  // namespace

void printTest(int testNum) { writeTestFile(testNum, false); }

int runPlan(const char* folder, FileEnds ends, bool quiet)
{
    runFolder = folder;
    runEnds = ends;
    const int err = std::strcmp(folder, ".") == 0 ? 0 : platform::makeFolder(folder);
    if (err != 0) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder, std::strerror(err));
        return 1;
    }
    guardReplacements();
    runtime::srand(SEED);
    for (int test = 0; test <= numTests; ++test) {
        if (!quiet) std::fprintf(stderr, "Generating test %d...\n", test);
        writeTestFile(test, true);
    }
    removeLeftovers(runFolder, isTestName);
    if (!quiet) std::fprintf(stderr, "Generated all tests successfully.\n");
    return 0;
}
