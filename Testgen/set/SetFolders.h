// The folders of a set on disk, as a run makes them and --verify reads
// them: the set's folder, opened once, and the layout's folders in it, each
// opened through its parent's handle without following a link under its
// name, and every file worked on through them, whatever happens to the
// paths. The paths are only for messages.
#ifndef QUORVANDEL_SET_FOLDERS_H
#define QUORVANDEL_SET_FOLDERS_H

#include <cstddef>

#include "base/FunctionRef.h"
#include "core/LineEnd.h"
#include "platform/Platform.h"
#include "set/Layout.h"

struct SetFolders {
    const Layout* layout;
    // The set's folder as the user named it, for messages.
    const char* folderName;
    // The line ends of the set's files, where they are written.
    LineEnd ends;
    // Whether the answers' folders are opened (made) too.
    bool answers;
    platform::Folder folder;
    platform::Folder folders[MAX_LAYOUT_FOLDERS];
    // Which of the layout's folders are open; the others are not there, or
    // no folder (notFolder: said once by the caller, and its files missing).
    bool there[MAX_LAYOUT_FOLDERS];
    bool notFolder[MAX_LAYOUT_FOLDERS];
    bool setOpen;
    int tried;
};

// Where opening stopped: the folder (-1: the set's) and the errno; whether
// something stood there (a folder not made, only used), to word it.
struct SetOpened {
    int err;
    int at;
    bool found;
};

// Opens folder dir and, in it, the layout's folders, in their order. With
// make, a run's: each made if missing (dir's parent must exist), and opened
// only as a folder of this user's; opened(f) is asked of each as it is
// opened, and false stops. Without make, --verify's: dir listed once (one
// that cannot be read fails before any file is read), and a folder that is
// missing or no folder leaves its files, and those of the folders in it,
// missing. The folders of answers alone are opened only with answers.
// closeSet closes what was opened, whatever the outcome.
SetOpened openSet(SetFolders& set, const char* dir, const Layout& layout, LineEnd ends, bool make,
                  bool answers, FunctionRef<bool(int folderIndex)> opened);
void closeSet(SetFolders& set);

// The opened folder folderIndex (-1: the set's folder).
const platform::Folder& setFolder(const SetFolders& set, int folderIndex);
// name in the folder folderIndex, as the user named the set's folder: how
// messages on standard error name a set's files.
void setPath(const SetFolders& set, int folderIndex, const char* name, char (&path)[platform::PATH_ROOM]);
// The same of the folder folderIndex itself.
void setFolderPath(const SetFolders& set, int folderIndex, char (&path)[platform::PATH_ROOM]);

// Lists the folder the layout owns, handing each entry that is not its own
// file to foreign, with its name there and 0; with tempsOwn, a run's, also
// passing over its own file's temporary files (a regular file of this
// user's of one link: a dead run's or another's at the same time), and
// handing on, with the errno, one that cannot be looked at. 0, or the
// errno of the listing.
int listOwnFolder(const SetFolders& set, bool tempsOwn, FunctionRef<void(const char* name, int err)> foreign);

// Whether the folder the layout owns holds its own file alone (and its
// temporary files), as a run needs it to: anything else there (an older
// validator's build script, a folder under a temporary file's name, say)
// would go on to the judge beside it. Each such entry is said on standard
// error.
bool holdsOnlyOwn(const SetFolders& set);

// Whether each folder of the set still stands under its name, in its
// parent, as the very folder that was opened: a layout's not followed, the
// set's as it was named at the start. Said on standard error if not. The
// last look of a run, so that what the looks through the folders' handles
// found is what their paths lead to.
bool foldersStand(const SetFolders& set);

#endif
