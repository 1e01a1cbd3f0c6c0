#ifndef QUORVANDEL_WIDE_LINES_H
#define QUORVANDEL_WIDE_LINES_H

#include "kernels/Isa.h"

// From p, the start of a line, skips whole lines such as the test reader
// accepts in a row of numbers: `cols` numbers of 1 to `safe` digits, a minus
// before one only if negativeOk, no leading zero and no "-0", single spaces
// between them, LF after the last. At most maxLines; reads nothing at or past
// end. Returns how many it skipped and sets *stop to where they end; 0 where
// the processor has no wide path, so that the reader's own path does it all.
// The portable code has none: 0.
int skipLinesPortable(const unsigned char* p, const unsigned char* end, int cols, int safe, bool negativeOk,
                      int maxLines, const unsigned char** stop);
// Its 64-bit masks want x86-64.
#if defined(__x86_64__) && defined(QUORVANDEL_X86_KERNELS)
#define QUORVANDEL_WIDE_LINES 1
int skipLinesWideAvx2(const unsigned char* p, const unsigned char* end, int cols, int safe, bool negativeOk,
                      int maxLines, const unsigned char** stop);
#endif

#endif
