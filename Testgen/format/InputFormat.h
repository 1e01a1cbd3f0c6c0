// The task's input format and limits, as rules over the strict reader: what
// --validate and the judges' validator built from the same source check.
#ifndef QUORVANDEL_INPUT_FORMAT_H
#define QUORVANDEL_INPUT_FORMAT_H

struct TestReader;

// The sizes of the test being validated, as far as they are read.
struct TestSizes {
    int n, k, q;
};
// The format as steps, in order: n, a space, k, a line end, the n points,
// q, a line end, the q query points, the end of the input.
constexpr int VALIDATE_STEPS = 9;
// Step step (0 to VALIDATE_STEPS - 1) of the format on r, with the sizes
// the earlier steps read; false at a problem.
bool validateStep(TestReader& r, int step, TestSizes& sizes);
// Checks the input being read by r against the task's format and limits:
// every step in order. False at the first problem.
bool validateTest(TestReader& r);

#endif
