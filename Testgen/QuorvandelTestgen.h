#ifndef QUORVANDEL_TESTGEN_H
#define QUORVANDEL_TESTGEN_H

#include <cstddef>

// The task's limits; MAX and DIM also size the test store.
constexpr int MAX = 100000;
constexpr int DIM = 5;
constexpr int MIN_COORD = -1000000;
constexpr int MAX_COORD = 1000000;

// Number of the last test; the run makes tests 0 to numTests.
constexpr int numTests = 20;

// The current test. Only rows below n (a) or q (b) and columns below k
// belong to it; the rest keeps what earlier tests left.
extern int n, k, q;
extern int a[MAX][DIM];
extern int b[MAX][DIM];

int rand30();
// rand30's value from its three draws: bits 3 to 12 of each, the first lowest.
inline int rand30Of(int r1, int r2, int r3)
{
    return ((r1 & 0x1FF8) >> 3) | ((r2 & 0x1FF8) << 7) | ((r3 & 0x1FF8) << 17);
}
// Maps a rand30 value onto [MIN_COORD, MAX_COORD], as it comes, with no redraw.
inline int toCoord(int r30)
{
    // Unsigned, as rand30 never is negative: a cheaper remainder.
    return static_cast<int>(static_cast<unsigned int>(r30) % (MAX_COORD - MIN_COORD + 1)) + MIN_COORD;
}
void genTest(int n_, int k_, int q_);
void sampleInput();
// Fills the store with test `test` of the plan: the sample, or genTest with the plan's sizes.
void makeTest(int test);
// The name of test testNum's file, "Quorvandel.NN.in".
void testFileName(int testNum, char (&fileName)[32]);
// Takes the next block of a test file's bytes, LF line ends: whole lines,
// `lines` of them; returns false to stop.
using BlockSink = bool (*)(void* context, const char* data, std::size_t len, int lines);
// Formats the store as its test file, handing the bytes to sink a fixed-size
// block at a time; false as soon as sink returns false.
bool putTest(BlockSink sink, void* context);
// Creates the file of test testNum, checks the store against the limits and
// writes it; ends the process with status 1 on a broken limit or a failed write.
void printTest(int testNum);
// The whole run, seeding once and making tests 0 to numTests; returns main's status.
int runPlan();

#endif
