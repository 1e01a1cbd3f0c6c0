#ifndef QUORVANDEL_VERIFY_H
#define QUORVANDEL_VERIFY_H

#include "modes/Answers.h"
#include "set/Layout.h"

// Checks that the test files in folder dir are exactly the set a run writes,
// with LF or CR LF line ends, regenerating the set a block at a time, under
// the names of layout, and its own file byte for byte. One
// line on standard output per file that is not, then a summary, which quiet
// leaves out when all are. Returns 0 when all are, 1 when one is not, 2 when
// dir or a test file in it cannot be read (2 wins). With a solution's
// command, also runs it on each test there and holds its output against the
// test's answer, byte for byte; a solution that fails is said as a run says
// it. Writes nothing.
// The test files are checked on that many threads, said in their order.
int verifySet(const char* dir, bool quiet, const Layout& layout, const Solution& solution, int threads);

#endif
