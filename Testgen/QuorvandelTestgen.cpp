#include "QuorvandelTestgen.h"

#include <cstdint>
#include <cstdlib>

#include "core/Coords.h"
#include "core/Rows.h"
#include "kernels/Kernels.h"
#include "pass/Formatter.h"
#include "pass/OnePass.h"
#include "set/WriteSetFile.h"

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

int clampTo(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

}  // namespace

int rand30()
{
    int r1, r2, r3;
    runtime::rand3(r1, r2, r3);
    return rand30Of(r1, r2, r3);
}

namespace {

// toCoord(rand30()) for each of count coordinates: the kernel draws those
// that fill its lanes, side by side, and rand30 the few left.
void drawCoords(int* out, int count)
{
    for (int i = kernels().drawLanes(runtime::randState, out, count); i < count; ++i)
        out[i] = toCoord(rand30());
}

// Draws the first k columns of count rows, row after row; sizes beyond the
// tables are kept within them.
void drawRows(int (*rows)[DIM], int count)
{
    const int rowCount = clampTo(count, MAX);
    const int colCount = clampTo(k, DIM);
    if (colCount == 0) return;
    if (colCount == DIM) {
        // Full rows lie one after another: drawn straight into them.
        drawCoords(&rows[0][0], rowCount * DIM);
        return;
    }
    // Otherwise a chunk of whole rows at a time, spread into their columns.
    const int SPREAD_ROWS = 1024;
    int chunk[SPREAD_ROWS * DIM];
    for (int i = 0; i < rowCount; i += SPREAD_ROWS) {
        const int rowsNow = rowCount - i < SPREAD_ROWS ? rowCount - i : SPREAD_ROWS;
        drawCoords(chunk, rowsNow * colCount);
        spreadRows(rows + i, chunk, rowsNow, colCount);
    }
}

}  // namespace

void genTest(int n_, int k_, int q_)
{
    n = n_;
    k = k_;
    q = q_;
    drawRows(a, n);
    drawRows(b, q);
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
    runtime::randSkip(drawsBefore(test));
}

bool checkTest() { return checkSizes() && checkRows(a, n) && checkRows(b, q); }

bool putTest(BlockSink sink, LineEnd ends) { return formatTest(n, k, q, a, b, ends, sink); }

bool printTest(int testNum, const SetFolders& set, Replacement& written)
{
    auto make = [testNum, &set](BlockSink sink) { return makeAndPutTest(testNum, sink, set.ends); };
    const Made made = writeTestFile(set, testNum, written, make);
    if (made == Made::BROKEN_LIMIT) std::exit(1);
    return made == Made::PUT;
}
