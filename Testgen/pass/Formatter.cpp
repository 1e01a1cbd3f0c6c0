// The test file format: a test as its bytes, "%d" for every number, single
// spaces and a newline after every line, in fixed blocks.
#include "pass/Formatter.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/Bytes.h"
#include "base/Compiler.h"
#include "kernels/DecimalWords.h"
#include "kernels/Kernels.h"
#include "pass/PutInt.h"
#include "platform/Platform.h"

namespace {

// One formatted write per number costs several times the whole run, so
// lines are formatted here and handed on a block at a time. The block is
// fixed, a file never sits in memory whole, and page-aligned: the kernel
// copies whole pages of it the fastest (and in a huge page where the
// system gives them). 1 MiB was the fastest of 256 KiB to 2 MiB.
alignas(platform::HUGE_PAGE) char block[1 << 20];
[[maybe_unused]] const bool BLOCK_IN_HUGE_PAGES = platform::adviseHugePages(block, sizeof block);
// Room for the longest line: DIM - 1 numbers of the longest size with their
// spaces, the last with all that putInt may store, and the LF after a CR.
constexpr int LINE_ROOM = (DIM - 1) * (NUMBER_CHARS + 1) + PUT_INT_ROOM + 1;

// Ends the line whose last number's space is just before p, and returns the
// start of the next line. Called with fixed ends in the rows, where the
// branch goes.
QUORVANDEL_ALWAYS_INLINE char* endLine(char* p, LineEnd ends)
{
    if (ends == LineEnd::LF) {
        p[-1] = '\n';
        return p;
    }
    p[-1] = '\r';
    p[0] = '\n';
    return p + 1;
}

// The pointers below are passed and returned by value, never by reference:
// a char* that the char stores could alias would be reloaded per number.
// nullptr stands for a sink that refused a block.

using Blocks = TestBytes;

// Hands on the block up to p; returns where the next byte goes.
char* putBlock(Blocks& out, char* p)
{
    return out.sink(out.block, static_cast<std::size_t>(p - out.block)) ? out.block : nullptr;
}

// Makes room for that many more lines, and for what decimalLines stores
// past them, handing the block on when it is nearly full.
char* roomForLines(Blocks& out, char* p, int lines)
{
    return p <= out.blockEnd - lines * LINE_ROOM - DECIMAL_LINES_PAST ? p : putBlock(out, p);
}
char* roomForLine(Blocks& out, char* p) { return roomForLines(out, p, 1); }

// COLS numbers a row, fixed so that a row's numbers go out unrolled; 0 for
// any k. ENDS as in TestBytes, fixed so that the line end costs what LF alone
// did. Row i's numbers start at rows[i * stride]: DIM for the store's rows,
// k for rows given one after another.
template <int COLS, LineEnd ENDS>
char* putRowsOneByOne(Blocks& out, char* p, const int* rows, int stride, int count, int k)
{
    const int cols = COLS != 0 ? COLS : k;
    for (int i = 0; i < count; ++i) {
        p = roomForLine(out, p);
        if (p == nullptr) return nullptr;
        for (int d = 0; d < cols; ++d) p = putInt(p, rows[i * stride + d]);
        p = endLine(p, ENDS);
    }
    return p;
}

// Where the processor has AVX2, the numbers of a chunk of rows are
// converted eight at a time into words (DecimalWords.h), which are then
// placed with one store each: faster than putInt's table copies. With
// AVX-512, LF lines are made whole in the kernel. A chunk with a number too
// long for a word (only -1000000 and below) goes one by one.
const int WORD_ROWS = 64;
// A line of words stores at most DIM words, each from where the one before
// ends, and the LF after a CR.
static_assert(DIM * 8 + 1 <= LINE_ROOM, "a line of words keeps within LINE_ROOM");
static_assert(WORD_ROWS * LINE_ROOM + DECIMAL_LINES_PAST <= static_cast<int>(MIN_BLOCK_ROOM),
              "a chunk fits a block");
static_assert(MIN_BLOCK_ROOM <= sizeof block, "the formatter's own block is one");

template <int COLS, LineEnd ENDS>
char* putRowsInWords(Blocks& out, char* p, const int* rows, int stride, int count, int k, const Kernels& kern)
{
    int columns[WORD_ROWS * DIM];
    std::uint64_t chunkWords[WORD_ROWS * DIM];
    std::uint32_t chunkSizes[WORD_ROWS * DIM];
    for (int i = 0; i < count; i += WORD_ROWS) {
        const int rowsNow = count - i < WORD_ROWS ? count - i : WORD_ROWS;
        // The numbers of the chunk one after another: the rows themselves when
        // they lie so.
        const int* values = rows + i * stride;
        if (stride != COLS) {
            for (int r = 0; r < rowsNow; ++r) {
                for (int d = 0; d < COLS; ++d) columns[r * COLS + d] = rows[(i + r) * stride + d];
            }
            values = columns;
        }
        if (ENDS == LineEnd::LF && kern.decimalLines != nullptr) {
            p = roomForLines(out, p, rowsNow);
            if (p == nullptr) return nullptr;
            char* const end = kern.decimalLines(values, rowsNow * COLS, COLS, p);
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        if (!kern.decimalWords(values, rowsNow * COLS, chunkWords, chunkSizes)) {
            p = putRowsOneByOne<COLS, ENDS>(out, p, values, COLS, rowsNow, k);
            if (p == nullptr) return nullptr;
            continue;
        }
        p = roomForLines(out, p, rowsNow);
        if (p == nullptr) return nullptr;
        const std::uint64_t* word = chunkWords;
        const std::uint32_t* size = chunkSizes;
        for (int r = 0; r < rowsNow; ++r) {
            for (int d = 0; d < COLS; ++d) {
                bytes::storeLittle64(p, *word++);
                p += *size++;
            }
            p = endLine(p, ENDS);
        }
    }
    return p;
}

template <int COLS, LineEnd ENDS>
char* putRowsOf(Blocks& out, char* p, const int* rows, int stride, int count, int k)
{
    if constexpr (COLS != 0) {
        const Kernels& kern = kernels();
        if (kern.decimalWords != nullptr)
            return putRowsInWords<COLS, ENDS>(out, p, rows, stride, count, k, kern);
    }
    return putRowsOneByOne<COLS, ENDS>(out, p, rows, stride, count, k);
}

template <LineEnd ENDS>
char* putRowsEnding(Blocks& out, char* p, const int* rows, int stride, int count, int k)
{
    switch (k) {
        case 1:
            return putRowsOf<1, ENDS>(out, p, rows, stride, count, k);
        case 2:
            return putRowsOf<2, ENDS>(out, p, rows, stride, count, k);
        case 3:
            return putRowsOf<3, ENDS>(out, p, rows, stride, count, k);
        case 4:
            return putRowsOf<4, ENDS>(out, p, rows, stride, count, k);
        case 5:
            return putRowsOf<5, ENDS>(out, p, rows, stride, count, k);
        default:
            return putRowsOf<0, ENDS>(out, p, rows, stride, count, k);
    }
}

char* putRows(Blocks& out, char* p, const int* rows, int stride, int count, int k)
{
    return out.ends == LineEnd::CRLF ? putRowsEnding<LineEnd::CRLF>(out, p, rows, stride, count, k)
                                     : putRowsEnding<LineEnd::LF>(out, p, rows, stride, count, k);
}

}  // namespace

void beginTestBytesIn(TestBytes& out, char* start, std::size_t size, int n, int k, LineEnd ends,
                      BlockSink sink)
{
    out = {sink, ends, nullptr, start, start + size};
    out.p = endLine(putInt(putInt(start, n), k), out.ends);
}

void beginTestBytes(TestBytes& out, int n, int k, LineEnd ends, BlockSink sink)
{
    beginTestBytesIn(out, block, sizeof block, n, k, ends, sink);
}

bool putRowValues(TestBytes& out, const int* values, int rows, int k)
{
    if (out.p != nullptr) out.p = putRows(out, out.p, values, k, rows, k);
    return out.p != nullptr;
}

bool putCountLine(TestBytes& out, int q)
{
    if (out.p != nullptr) out.p = roomForLine(out, out.p);
    if (out.p != nullptr) out.p = endLine(putInt(out.p, q), out.ends);
    return out.p != nullptr;
}

bool endTestBytes(TestBytes& out)
{
    if (out.p != nullptr) out.p = putBlock(out, out.p);
    return out.p != nullptr;
}

bool formatTest(int n, int k, int q, const int (*a)[DIM], const int (*b)[DIM], LineEnd ends, BlockSink sink)
{
    TestBytes out;
    beginTestBytes(out, n, k, ends, sink);
    out.p = putRows(out, out.p, &a[0][0], DIM, n, k);
    if (!putCountLine(out, q)) return false;
    out.p = putRows(out, out.p, &b[0][0], DIM, q, k);
    return out.p != nullptr && endTestBytes(out);
}
