#ifndef QUORVANDEL_VALIDATE_H
#define QUORVANDEL_VALIDATE_H

#include "core/LineEnd.h"

// Validates each file ("-": standard input), printing "FILE:LINE:COLUMN:
// message" on standard output for each invalid one, then a summary, which
// quiet leaves out when all are valid; with asked, each file's lines must
// all end so. Returns 0 when all are valid, 1 when one is not, 2 when one
// cannot be read (2 wins). Writes nothing.
// The files are read on up to that many threads, said in their order.
int validateFiles(int count, char* const* names, bool quiet, const LineEnd* asked, int threads);

#endif
