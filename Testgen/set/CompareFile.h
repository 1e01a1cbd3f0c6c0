// A file compared with bytes made again, as a producer hands them on: where
// it first differs, and how (another line end there is a mix of line ends),
// read in fixed blocks so that equal spans cost one memcmp each.
#ifndef QUORVANDEL_COMPARE_FILE_H
#define QUORVANDEL_COMPARE_FILE_H

#include <cstddef>
#include <cstdio>

#include "base/BlockSink.h"
#include "core/LineEnd.h"

enum class Mismatch { NONE, DIFFERS, ENDS_EARLY, MORE_AFTER, MIXES, READ_FAILED };

// A file being compared; its block is large, so it is the caller's to keep
// off the stack.
struct Comparison {
    std::FILE* file;
    char buf[1 << 18];
    std::size_t pos, len;
    long long offset;  // of buf[0] in the file
    int readErr;
    Mismatch problem;
    long long problemAt;  // offset in the file
};

// Starts comparing file from its start.
void beginComparison(Comparison& c, std::FILE* file);
// The line end of the file's first line, which every other must have too;
// LF when there is none in the first block (such a file differs anyway).
LineEnd firstLineEnd(Comparison& c);
// Compares the next bytes made with the file; false at the first mismatch:
// what a producer's sink does.
bool compareNext(Comparison& c, const char* expected, std::size_t count);
// What the comparison came to once the producer is done with made: a file
// with more after all of its bytes does not match either.
Mismatch endComparison(Comparison& c, Made made);
// The line of the mismatch, 1-based (rereads the file up to it).
long long mismatchLine(Comparison& c);

// Hands what file holds, from where it was read to, to sink; REFUSED also
// when it cannot be read (ferror tells).
Made putFile(std::FILE* file, BlockSink sink);

// Whether file holds exactly the bytes produce hands on, and nothing more:
// 1 or 0, or -1 with errno set when it cannot be read.
int fileHolds(Comparison& c, std::FILE* file, Producer produce);

#endif
