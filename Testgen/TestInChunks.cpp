#include "TestInChunks.h"

#include "DrawCoords.h"
#include "Platform.h"
#include "TestFormat.h"

namespace {

// 256 rows of five numbers, with their words in the formatter, keep within
// the first-level cache; smaller chunks cost more in calls than they save.
const int HOT_ROWS = 256;

template <int COLS>
QUORVANDEL_ALWAYS_INLINE void spreadRows(int (*rows)[DIM], const int* chunk, int rowCount)
{
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < COLS; ++c) rows[r][c] = chunk[r * COLS + c];
    }
}

QUORVANDEL_ALWAYS_INLINE void spread(int (*rows)[DIM], const int* chunk, int rowCount, int cols)
{
    switch (cols) {
        case 1:
            spreadRows<1>(rows, chunk, rowCount);
            break;
        case 2:
            spreadRows<2>(rows, chunk, rowCount);
            break;
        case 3:
            spreadRows<3>(rows, chunk, rowCount);
            break;
        case 4:
            spreadRows<4>(rows, chunk, rowCount);
            break;
    }
}

// checkTest's coordinates check of count values: first only whether any is
// out of range, in SIMD lanes, then the exact search for the first.
QUORVANDEL_ALWAYS_INLINE bool checkChunk(const int* values, int count, bool (*checkCoordinate)(int v))
{
    const unsigned int range = static_cast<unsigned int>(MAX_COORD) - static_cast<unsigned int>(MIN_COORD);
    unsigned int outside = 0;
    for (int i = 0; i < count; ++i) {
        outside |= static_cast<unsigned int>(values[i]) - static_cast<unsigned int>(MIN_COORD) > range;
    }
    if (outside == 0) return true;
    for (int i = 0; i < count; ++i) {
        if (!checkCoordinate(values[i])) return false;
    }
    return true;
}

// Draws count rows of k coordinates into rows, as genTest does, checking and
// formatting each chunk while made is PUT. Compiled for each level of the
// platform layer, so that the spreading and the check run in its lanes.
QUORVANDEL_ALWAYS_INLINE void drawRowsHere(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made,
                                           bool (*checkCoordinate)(int v))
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
            spread(rows + i, chunk, rowsNow, k);
            values = chunk;
        }
        if (made != Made::PUT) continue;
        if (!checkChunk(values, rowsNow * k, checkCoordinate)) {
            made = Made::BROKEN_LIMIT;
        } else if (!putRowValues(out, values, rowsNow, k)) {
            made = Made::REFUSED;
        }
    }
}

#ifdef QUORVANDEL_X86_KERNELS
QUORVANDEL_AVX512 void drawRowsAvx512(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made,
                                      bool (*checkCoordinate)(int v))
{
    drawRowsHere(rows, count, k, out, made, checkCoordinate);
}
QUORVANDEL_AVX2 void drawRowsAvx2(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made,
                                  bool (*checkCoordinate)(int v))
{
    drawRowsHere(rows, count, k, out, made, checkCoordinate);
}
#endif

void drawRows(int (*rows)[DIM], int count, int k, TestBytes& out, Made& made, bool (*checkCoordinate)(int v))
{
#ifdef QUORVANDEL_X86_KERNELS
    switch (platform::isa()) {
        case platform::Isa::AVX512:
            drawRowsAvx512(rows, count, k, out, made, checkCoordinate);
            return;
        case platform::Isa::AVX2:
            drawRowsAvx2(rows, count, k, out, made, checkCoordinate);
            return;
        case platform::Isa::PORTABLE:
            break;
    }
#endif
    drawRowsHere(rows, count, k, out, made, checkCoordinate);
}

}  // namespace

Made genAndPutTest(int n_, int k_, int q_, BlockSink sink, void* context, LineEnd ends, const PlainRun& plain)
{
    // Sizes beyond the limits are genTest's to handle, and then checkTest's
    // to report: nothing is handed on.
    n = n_;
    k = k_;
    q = q_;
    if (!plain.checkSizes()) {
        plain.genTest(n_, k_, q_);
        return Made::BROKEN_LIMIT;
    }
    Made made = Made::PUT;
    TestBytes out;
    beginTestBytes(out, n, k, ends, sink, context);
    drawRows(a, n, k, out, made, plain.checkCoordinate);
    if (made == Made::PUT && !putCountLine(out, q)) made = Made::REFUSED;
    drawRows(b, q, k, out, made, plain.checkCoordinate);
    if (made == Made::PUT && !endTestBytes(out)) made = Made::REFUSED;
    return made;
}
