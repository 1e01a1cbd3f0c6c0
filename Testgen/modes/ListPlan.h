#ifndef QUORVANDEL_LIST_PLAN_H
#define QUORVANDEL_LIST_PLAN_H

#include "core/LineEnd.h"
#include "set/Layout.h"

// Prints the plan on standard output as a table, tab-separated under a
// header line, one line a test: its number, file name (its path in layout),
// n, k, q, and the
// lines, bytes and SHA-256 of its file with line ends `ends`. Makes every
// test to count and hash it; writes no file. Returns 0, or 1 after a broken
// limit, reported on standard error.
// The tests are made on that many threads, their rows printed in order.
int listPlan(LineEnd ends, const Layout& layout, int threads);

#endif
