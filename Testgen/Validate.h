#ifndef QUORVANDEL_VALIDATE_H
#define QUORVANDEL_VALIDATE_H

struct TestReader;

// Checks the input being read by r against the task's format and limits:
// "n k", n lines of k coordinates, "q", q lines of k coordinates, nothing
// after. False at the first problem.
bool validateTest(TestReader& r);

// Validates each file, printing "FILE:LINE:COLUMN: message" on standard
// output for each invalid one, then a summary. Returns 0 when all are
// valid, 1 when one is not, 2 when one cannot be read. Writes nothing.
int validateFiles(int count, char* const* names);

#endif
