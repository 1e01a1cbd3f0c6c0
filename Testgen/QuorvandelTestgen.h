#ifndef QUORVANDEL_TESTGEN_H
#define QUORVANDEL_TESTGEN_H

#include <cstddef>

#include "core/Layout.h"
#include "core/LineEnd.h"
#include "core/RuntimeRand.h"
#include "core/Store.h"
#include "io/SafeReplace.h"
#include "pass/Formatter.h"
#include "pass/OnePass.h"
#include "platform/Platform.h"

// The line end of the files is the formatter's, into a binary stream: the
// runtime's text-mode translation gives the same bytes, but on Windows cuts
// every block into small writes.

// Where and how a run writes: its folder, opened once, the folder as the
// user named it (for messages), the line ends, and the layout of the files
// there, with its folders opened in the run's.
struct RunSettings {
    platform::Folder folder;
    const char* folderName;
    LineEnd ends;
    Layout layout;
    platform::Folder folders[MAX_LAYOUT_FOLDERS];
};

// name in the layout's folder folderIndex (-1: the run's folder), as the
// user named the run's folder: how messages name the run's files.
void runPath(const RunSettings& run, int folderIndex, const char* name, char (&path)[platform::PATH_ROOM]);
// The same of the folder folderIndex itself.
void runFolderPath(const RunSettings& run, int folderIndex, char (&path)[platform::PATH_ROOM]);
// The opened folder folderIndex of the layout (-1: the run's folder).
const platform::Folder& runFolder(const RunSettings& run, int folderIndex);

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
bool putTest(BlockSink sink, LineEnd ends = LineEnd::LF);
// makeTest, checkTest and putTest in one pass (genAndPutTest), and what
// became of it; the same store, generator state, bytes and report as those
// calls made one after another, whatever sink says. After a broken limit,
// what was handed on before it is the caller's to drop.
Made makeAndPutTest(int test, BlockSink sink, LineEnd ends);
// Creates the file of test testNum in the run's folder, checks the store
// against the limits and writes it; ends the process with status 1 on a
// broken limit. False, said on standard error, when the file cannot be
// written. written keeps hold of the file, so that the run can check its
// name again; releaseReplace lets go of it.
bool printTest(int testNum, const RunSettings& run, Replacement& written);
// The same in the current folder, with the platform's line ends.
bool printTest(int testNum);
// printTest of test testNum of the plan, made while it is written (the
// generator where the test's draws begin), its checks on each chunk of rows.
bool printPlanTest(int testNum, const RunSettings& run, Replacement& written);
// Whether the names of tests 0 to numTests, printed with printPlanTest
// into written (and the layout's own file, printed into own), all lead to
// complete files of the set, as the last look before a run's success line:
// a name that leads to another file (another run's, at the same time) is
// taken only with the very bytes of its test, made again, after which every
// name is looked at once more, until a look finds no file new to its name.
// Says what it finds; the store and the generator change.
bool checkWritten(const RunSettings& run, Replacement* written, Replacement* own = nullptr);
// The layout's own file, written as a test is, into own; checkWritten
// checks it with the tests.
bool printOwnFile(const RunSettings& run, Replacement& own);

#endif
