#include "pass/OnePass.h"

#include "core/Store.h"
#include "kernels/Kernels.h"

namespace {

// 256 rows of five numbers, with their words in the formatter, keep within
// the first-level cache; smaller chunks cost more in calls than they save.
const int HOT_ROWS = 256;

// Draws count rows of k coordinates into rows, as genTest does, checking and
// formatting each chunk while made is PUT: the kernel draws, spreads and
// scans a chunk in its lanes; only a chunk with a value out of range is
// searched for the first, which is reported.
void drawAndPutRows(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made)
{
    const auto drawChecked = kernels().drawChecked;
    int chunk[HOT_ROWS * DIM];
    for (int i = 0; i < count; i += HOT_ROWS) {
        const int rowsNow = count - i < HOT_ROWS ? count - i : HOT_ROWS;
        const int* values = nullptr;
        const bool inRange = drawChecked(rows + i, rowsNow, k, chunk, &values);
        if (made != Made::PUT) continue;
        if (!inRange && !checkValues(values, rowsNow * k)) {
            made = Made::BROKEN_LIMIT;
        } else if (!putRowValues(out, values, rowsNow, k)) {
            made = Made::REFUSED;
        }
    }
}

}  // namespace

Made genAndPutTest(int n_, int k_, int q_, BlockSink sink, LineEnd ends)
{
    n = n_;
    k = k_;
    q = q_;
    // Sizes beyond the limits are reported, and nothing is handed on.
    if (!checkSizes()) return Made::BROKEN_LIMIT;
    Made made = Made::PUT;
    TestBytes out;
    beginTestBytes(out, n, k, ends, sink);
    drawAndPutRows(a, n, k, out, made);
    if (made == Made::PUT && !putCountLine(out, q)) made = Made::REFUSED;
    drawAndPutRows(b, q, k, out, made);
    if (made == Made::PUT && !endTestBytes(out)) made = Made::REFUSED;
    return made;
}
