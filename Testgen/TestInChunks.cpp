#include "TestInChunks.h"

#include "Compiler.h"
#include "DrawCoords.h"
#include "Isa.h"
#include "Store.h"

namespace {

// 256 rows of five numbers, with their words in the formatter, keep within
// the first-level cache; smaller chunks cost more in calls than they save.
const int HOT_ROWS = 256;

// checkTest's coordinates check of count values: first only whether any is
// out of range, in SIMD lanes, then the exact search for the first.
QUORVANDEL_ALWAYS_INLINE bool checkChunk(const int* values, int count)
{
    if (allInRange(values, count)) return true;
    for (int i = 0; i < count; ++i) {
        if (!checkCoordinate(values[i])) return false;
    }
    return true;
}

// Draws count rows of k coordinates into rows, as genTest does, checking and
// formatting each chunk while made is PUT. Compiled for each level of the
// platform layer, so that the spreading and the check run in its lanes.
QUORVANDEL_ALWAYS_INLINE void drawRowsHere(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made)
{
    int chunk[HOT_ROWS * DIM];
    for (int i = 0; i < count; i += HOT_ROWS) {
        const int rowsNow = count - i < HOT_ROWS ? count - i : HOT_ROWS;
        // Full rows lie one after another: drawn straight into them.
        const int* values = &rows[i][0];
        if (k == DIM) {
            drawCoords(&rows[i][0], rowsNow * DIM);
        } else {
            drawCoords(chunk, rowsNow * k);
            spreadRows(rows + i, chunk, rowsNow, k);
            values = chunk;
        }
        if (made != Made::PUT) continue;
        if (!checkChunk(values, rowsNow * k)) {
            made = Made::BROKEN_LIMIT;
        } else if (!putRowValues(out, values, rowsNow, k)) {
            made = Made::REFUSED;
        }
    }
}

#ifdef QUORVANDEL_X86_KERNELS
QUORVANDEL_AVX512 void drawRowsAvx512(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made)
{
    drawRowsHere(rows, count, k, out, made);
}
QUORVANDEL_AVX2 void drawRowsAvx2(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made)
{
    drawRowsHere(rows, count, k, out, made);
}
#endif

void drawAndPutRows(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made)
{
#ifdef QUORVANDEL_X86_KERNELS
    switch (cpu::isa()) {
        case cpu::Isa::AVX512:
            drawRowsAvx512(rows, count, k, out, made);
            return;
        case cpu::Isa::AVX2:
            drawRowsAvx2(rows, count, k, out, made);
            return;
        case cpu::Isa::PORTABLE:
            break;
    }
#endif
    drawRowsHere(rows, count, k, out, made);
}

}  // namespace

Made genAndPutTest(int n_, int k_, int q_, BlockSink sink, void* context, LineEnd ends)
{
    n = n_;
    k = k_;
    q = q_;
    // Sizes beyond the limits are reported and then drawn as genTest draws
    // them: nothing is handed on.
    if (!checkSizes()) {
        drawRows(a, n, k);
        drawRows(b, q, k);
        return Made::BROKEN_LIMIT;
    }
    Made made = Made::PUT;
    TestBytes out;
    beginTestBytes(out, n, k, ends, sink, context);
    drawAndPutRows(a, n, k, out, made);
    if (made == Made::PUT && !putCountLine(out, q)) made = Made::REFUSED;
    drawAndPutRows(b, q, k, out, made);
    if (made == Made::PUT && !endTestBytes(out)) made = Made::REFUSED;
    return made;
}
