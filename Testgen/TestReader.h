#ifndef QUORVANDEL_TEST_READER_H
#define QUORVANDEL_TEST_READER_H

#include <cstddef>
#include <cstdio>

// Reads a test file strictly, token by token: numbers exactly as "%d" writes
// them, single spaces, line ends all LF or all CR LF. Reads a fixed block at
// a time, so any input, however long its lines, takes the same memory. One
// input at a time; a false return leaves the first problem's position and
// message, and no later call succeeds.

void readerStart(std::FILE* f);
void readerStartMemory(const char* data, std::size_t size);

// A number in [lo, hi]. `what` names it where it is missing ("expected
// what"), `name` in the range message ("name should be in [lo, hi], but is v.").
bool readNumber(const char* what, const char* name, int lo, int hi, int& v);
bool readSpace();
bool readLineEnd();
// rows lines of cols numbers as readNumber reads them, single spaces between
// them, each line with its line end.
bool readRows(const char* what, const char* name, int lo, int hi, int cols, int rows);
bool readEnd();

// Where the problem is, 1-based, and what it is.
long long readerLine();
long long readerColumn();
const char* readerMessage();
// The errno of a failed read, or 0: then the problem is the input's.
int readerError();

#endif
