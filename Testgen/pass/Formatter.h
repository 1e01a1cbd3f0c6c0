#ifndef QUORVANDEL_FORMATTER_H
#define QUORVANDEL_FORMATTER_H

#include <cstddef>

#include "base/BlockSink.h"
#include "core/Limits.h"
#include "core/LineEnd.h"

// Formats the test of n points a and q query points b, k coordinates each,
// handing its bytes to sink a fixed-size block at a time; false as soon as
// sink returns false. The numbers must be within the limits.
bool formatTest(int n, int k, int q, const int (*a)[DIM], const int (*b)[DIM], LineEnd ends, BlockSink sink);

// The same bytes a part at a time, for a caller that has the rows only a
// chunk at a time: beginTestBytes, putRowValues for the points, putCountLine
// with q, putRowValues for the query points, endTestBytes. Each but the
// first returns false once sink has refused a block, and does nothing more.
// The bytes go through a block, the formatter's own or one of the
// caller's (a thread's) of at least MIN_BLOCK_ROOM bytes.
constexpr std::size_t MIN_BLOCK_ROOM = std::size_t{1} << 16;
struct TestBytes {
    BlockSink sink;
    LineEnd ends;
    char* p;  // where the next byte goes in the block; nullptr once refused
    char* block;
    char* blockEnd;
};
// The first line, of n and k, in the formatter's own block.
void beginTestBytes(TestBytes& out, int n, int k, LineEnd ends, BlockSink sink);
// The same in the size bytes at block.
void beginTestBytesIn(TestBytes& out, char* block, std::size_t size, int n, int k, LineEnd ends,
                      BlockSink sink);
// rows lines of k numbers each, given one line after another in values.
bool putRowValues(TestBytes& out, const int* values, int rows, int k);
// The line of q.
bool putCountLine(TestBytes& out, int q);
// Hands on what is left of the last block.
bool endTestBytes(TestBytes& out);

#endif
