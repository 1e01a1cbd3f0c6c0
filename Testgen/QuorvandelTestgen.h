#ifndef QUORVANDEL_TESTGEN_H
#define QUORVANDEL_TESTGEN_H

#include <cstddef>

#include "Limits.h"
#include "TestFormat.h"

// Number of the last test; the run makes tests 0 to numTests.
constexpr int numTests = 20;
// The generator is seeded once with it, so every run writes the same set.
constexpr unsigned int SEED = 42;

// The current test. Only rows below n (a) or q (b) and columns below k
// belong to it; the rest keeps what earlier tests left.
extern int n, k, q;
extern int a[MAX][DIM];
extern int b[MAX][DIM];

int rand30();
void genTest(int n_, int k_, int q_);
void sampleInput();
// Fills the store with test `test` of the plan: the sample, or genTest with the plan's sizes.
void makeTest(int test);
// The name of test testNum's file, "Quorvandel.NN.in".
void testFileName(int testNum, char (&fileName)[32]);
// Formats the store as its test file, handing the bytes to sink a fixed-size
// block at a time; false as soon as sink returns false.
bool putTest(BlockSink sink, void* context);
// Creates the file of test testNum, checks the store against the limits and
// writes it; ends the process with status 1 on a broken limit or a failed write.
void printTest(int testNum);
// The whole run, seeding once and making tests 0 to numTests; returns main's status.
int runPlan();

#endif
