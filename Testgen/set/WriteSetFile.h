// A set's file written as a whole or not at all: its bytes go to a
// temporary file beside its name, renamed into place once complete, so that
// the name never holds part of a file; and what a run leaves of that.
#ifndef QUORVANDEL_WRITE_SET_FILE_H
#define QUORVANDEL_WRITE_SET_FILE_H

#include "base/BlockSink.h"
#include "io/SafeReplace.h"
#include "set/SetFolders.h"

// Writes name in the set's folder folderIndex with the bytes produce hands
// on, keeping hold of it in file, so that the final check can look at its
// name again (releaseReplace lets go of it). PUT once it stands complete
// under its name; REFUSED, said on standard error, when it cannot be
// written; BROKEN_LIMIT after produce stopped at a broken limit: the name
// then gets an empty file, made like a complete one, as a test that broke
// a limit always left its file (or that failure is said too).
Made writeSetFile(const SetFolders& set, int folderIndex, const char* name, Replacement& file,
                  Producer produce);
// writeSetFile in its two halves, for bytes that another thread puts into
// file.stream: the temporary file begun (a failure is the caller's to say
// with failSetFile, "write"), and once the bytes are put, what writeSetFile
// does after produce returned made (err: the errno of a refused block).
Outcome beginSetFile(const SetFolders& set, int folderIndex, const char* name, Replacement& file);
Made endSetFile(const SetFolders& set, int folderIndex, const char* name, Replacement& file, Made made,
                int err);
// Test testNum's file, under the layout's name for it, as writeSetFile.
Made writeTestFile(const SetFolders& set, int testNum, Replacement& file, Producer produce);
// The layout's own file, written as writeSetFile writes; false, said, if not.
bool writeOwnFile(const SetFolders& set, Replacement& own);

// A set's file that did not get written whole, or a name that does not
// lead to the file written, must not be left looking valid, nor the run
// reported as a success: said once, doing "write" or "check" what stands
// under name in the set's folder folderIndex, with file's temporary file
// where it could not be removed. False, for the caller to pass on.
bool failSetFile(const SetFolders& set, const char* doing, int folderIndex, const char* name,
                 const Replacement& file, const Outcome& o);

// Removes the temporary files of the set's files that dead runs left in
// its folders, as removeLeftovers does.
void removeSetLeftovers(const SetFolders& set);

#endif
