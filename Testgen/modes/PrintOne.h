#ifndef QUORVANDEL_PRINT_ONE_H
#define QUORVANDEL_PRINT_ONE_H

#include "core/LineEnd.h"

// Checks the store against the limits and writes it to standard output, with
// the line ends asked for, straight to its descriptor (closeStdout ends
// it). Returns 0, or 1 after a broken limit (nothing written) or a failed
// write, each reported on standard error.
int writeStore(LineEnd ends);
// Makes test `test` alone, from where its draws begin, and writes it as
// writeStore does: the bytes the run writes into its file.
int writeOneTest(int test, LineEnd ends);

#endif
