// The last look of a run before its success line: every name of the set
// leads to a complete file of the set, the folder a layout owns holds its
// own file alone, and every folder stands where it was opened.
#ifndef QUORVANDEL_FINAL_CHECK_H
#define QUORVANDEL_FINAL_CHECK_H

#include <cstdio>

#include "base/BlockSink.h"
#include "base/FunctionRef.h"
#include "io/SafeReplace.h"
#include "set/SetFolders.h"

// Makes test test's bytes again, from nothing, handing them to sink.
using TestMaker = FunctionRef<Made(int test, BlockSink sink)>;

// Whether the names of files 0 to count - 1 (file(i) each) all lead to
// their files, or to another run's that sameBytes(i, theirs) finds the very
// same (1; 0 if not; -1, errno set, if either cannot be read): after a
// look that had to compare bytes, all are looked at once more, until a look
// compares nothing. The first that does not is said, as in its folder
// folderOf(i).
bool namesStand(const SetFolders& set, int count, FunctionRef<Replacement&(int i)> file,
                FunctionRef<int(int i, std::FILE* theirs)> sameBytes, FunctionRef<int(int i)> folderOf);

// Whether the names of tests 0 to numTests, written into written (and the
// layout's own file, into own, if it has one), all lead to complete files
// of the set, and then the folders: a name that leads to another file
// (another run's, at the same time) is taken only with the very bytes that
// remake makes again, after which every name is looked at once more, until
// a look finds no file new to its name. Says what it finds.
bool finalCheck(const SetFolders& set, Replacement* written, Replacement* own, TestMaker remake);

#endif
