// The generator: the sample and the random tests drawn into the store, the
// limits' checks, each test's bytes, and each test written into its file of
// the set. Where the files go and how they get there is the set layer's.
#ifndef QUORVANDEL_TESTGEN_H
#define QUORVANDEL_TESTGEN_H

#include "base/BlockSink.h"
#include "core/LineEnd.h"
#include "core/RuntimeRand.h"
#include "core/Store.h"
#include "io/SafeReplace.h"
#include "set/SetFolders.h"

int rand30();
void genTest(int n_, int k_, int q_);
void sampleInput();
// Fills the store with test `test` of the plan: the sample, or genTest with the plan's sizes.
void makeTest(int test);
// The plan as every mode goes through it: seeds the generator once, then
// calls each(test) for tests 0 to numTests in order, each of which must
// make its test (makeTest, or makeAndPutTest) for the next to follow on;
// stops at the first that returns false. True if none did.
template <typename Each>
bool walkPlan(Each each)
{
    runtime::srand(SEED);
    for (int test = 0; test <= numTests; ++test) {
        if (!each(test)) return false;
    }
    return true;
}
// Seeds the generator and moves it on to where test `test`'s draws begin,
// as making tests 0 to test - 1 leaves it, without making them.
void seekTest(int test);
// Holds the store against the limits; reports the first broken one on
// standard error.
bool checkTest();
// Formats the store as its test file, handing the bytes to sink a fixed-size
// block at a time; false as soon as sink returns false.
bool putTest(BlockSink sink, LineEnd ends);
// makeTest, checkTest and putTest in one pass (genAndPutTest), and what
// became of it; for every test of the plan, the same store, generator
// state, bytes and report as those calls made one after another, whatever
// sink says. After a broken limit, what was handed on before it is the
// caller's to drop.
Made makeAndPutTest(int test, BlockSink sink, LineEnd ends);
// Writes test testNum of the plan, made while it is written (the generator
// where the test's draws begin), into its file of the set, checked against
// the limits on each chunk of rows; ends the process with status 1 on a
// broken limit, leaving the file empty. False, said on standard error, when
// the file cannot be written. written keeps hold of the file, for the final
// check; releaseReplace lets go of it.
bool printTest(int testNum, const SetFolders& set, Replacement& written);

#endif
