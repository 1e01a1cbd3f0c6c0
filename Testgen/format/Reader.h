#ifndef QUORVANDEL_READER_H
#define QUORVANDEL_READER_H

#include <cstdio>

#include "core/LineEnd.h"

// Reads a test file strictly, token by token: numbers exactly as "%d" writes
// them, single spaces, line ends all LF or all CR LF. Reads a fixed block at
// a time, so any input, however long its lines, takes the same memory. A
// false return leaves the first problem's position and message, and no
// later call on that reader succeeds.

// The fuzzer's build makes it tiny, so that short inputs cross many blocks.
#ifndef QUORVANDEL_READER_BLOCK
#define QUORVANDEL_READER_BLOCK (1 << 16)
#endif

struct InputRule;

// One input being read; as many may be read at once as there are readers.
struct TestReader {
    std::FILE* source;
    unsigned char block[QUORVANDEL_READER_BLOCK];
    const unsigned char* base;  // the bytes at hand: block, or the memory input
    const unsigned char* p;
    const unsigned char* e;
    long long baseOffset;  // of base[0] in the input
    long long lineStart;   // offset of the current line
    long long line;
    LineEnd lineEnds;  // of the lines so far, or asked for, when lineEndsKnown
    bool lineEndsKnown;
    bool lineEndsAsked;
    int readErr;
    bool failed;
    long long errLine, errColumn;
    char message[128];
};

// With f null, the input is the bytes from base to e alone, which the
// caller sets after the start: an input held in memory.
void readerStart(TestReader& r, std::FILE* f);
// Holds every line of the input being read to line ends `ends`, from its first.
void readerAskEnds(TestReader& r, LineEnd ends);

// A number that holds to rule, which names it where it is missing and
// where it is outside the rule's bounds.
bool readNumber(TestReader& r, const InputRule& rule, int& v);
bool readSpace(TestReader& r);
bool readLineEnd(TestReader& r);
// rows lines of cols numbers as readNumber reads them, single spaces between
// them, each line with its line end.
bool readRows(TestReader& r, const InputRule& rule, int cols, int rows);
bool readEnd(TestReader& r);

// Where the problem is, 1-based, and what it is.
long long readerLine(const TestReader& r);
long long readerColumn(const TestReader& r);
const char* readerMessage(const TestReader& r);
// The errno of a failed read, or 0: then the problem is the input's.
int readerError(const TestReader& r);

#endif
