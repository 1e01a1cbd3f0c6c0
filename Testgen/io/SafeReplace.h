#ifndef QUORVANDEL_SAFE_REPLACE_H
#define QUORVANDEL_SAFE_REPLACE_H

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>

#include "platform/Platform.h"

// Replaces a file so that, at any moment, its name holds the old file, no
// file or the complete new one: the bytes go into a temporary file beside
// it, NAME.<16 hex digits>.tmp, created exclusively under a name nobody can
// foresee, readable by this user alone until complete, and renamed into
// place once complete and closed. Safe in a folder that others share:
// every call works in the folder as it was opened, nothing that stands under
// a name is written through, only this process's own files and files
// provably left by a run that has ended are removed, and whether a name
// still leads to the file it was given is checked, not assumed.

// How many other files, each with the very bytes, one name may come to
// lead to in the checks of a replacement (other runs at the same time,
// each renaming its own over it) before the check gives up.
constexpr int MAX_NAME_CHANGES = 16;

// A file being replaced, from beginReplace to commitReplace or
// abandonReplace; kept after a commit, until releaseReplace, so that its
// name can be checked again.
struct Replacement {
    const platform::Folder* folder;
    std::FILE* stream;
    platform::FileHold hold;
    // The other files that the target was found to lead to, each with the
    // very bytes: compared once each, and kept, so that no file made later
    // can pass for one of them.
    platform::FileHold others[MAX_NAME_CHANGES];
    int otherCount;
    char target[platform::NAME_ROOM];
    char temp[platform::NAME_ROOM];
    // In the list that a stop signal cleans up: the temporary file exists.
    volatile std::sig_atomic_t active;
    Replacement* next;
};

// What a step of a replacement came to: nothing failed; a call that
// failed, with its errno; another program that replaced or moved the file;
// or a name that kept changing, more than MAX_NAME_CHANGES times. Beside a
// failure, where the temporary file was to be removed and could not be,
// the errno of that, as it stays behind.
struct Outcome {
    int err;
    bool replaced;
    int removeErr;
    bool changing;
};
constexpr Outcome DONE = {0, false, 0, false};
inline bool done(const Outcome& o) { return o.err == 0 && !o.replaced && !o.changing; }
inline Outcome failedWith(int err) { return {err, false, 0, false}; }
constexpr Outcome REPLACED = {0, true, 0, false};
constexpr Outcome CHANGING = {0, false, 0, true};

// Makes a stop signal remove the active temporary files before the process
// dies by it.
void guardReplacements();
// Whether id is r's own file or one of the others it was found to lead to.
bool isKnown(const Replacement& r, const platform::FileId& id);
// Creates the temporary file for name in folder, as a binary stream in
// r.stream (ENAMETOOLONG for a name longer than the platform layer takes).
Outcome beginReplace(Replacement& r, const platform::Folder& folder, const char* name);
// Closes the complete temporary file, gives it the permissions of a new
// file, and renames it into place if its name still leads to it; on a
// failure before the rename the temporary file is abandoned.
Outcome commitReplace(Replacement& r);
// Closes and removes the temporary file, if its name still leads to it;
// only removeErr can be set.
Outcome abandonReplace(Replacement& r);
// Whether the target of a committed replacement leads to its file, or to
// one that an earlier check found with the very bytes, or else to a regular
// file of this user's of one link whose bytes sameBytes(stream) finds the
// very same (another run's at the same time): 1 if they are, 0 if not, -1
// with errno set if they cannot be read. compared tells whether bytes had
// to be read: then the other names are to be looked at once more. Each
// other file is compared once; one more than MAX_NAME_CHANGES is CHANGING.
template <typename SameBytes>
Outcome checkReplaced(Replacement& r, SameBytes sameBytes, bool& compared)
{
    compared = false;
    const platform::Found now = platform::findEntry(*r.folder, r.target);
    if (now.err != 0) return failedWith(now.err);
    if (now.there && isKnown(r, now.id)) return DONE;
    const platform::Opened theirs = platform::openOwnFile(*r.folder, r.target);
    if (theirs.stream == nullptr) return theirs.err != 0 ? failedWith(theirs.err) : REPLACED;
    // Changed since the look, to one compared before.
    if (isKnown(r, theirs.id)) {
        std::fclose(theirs.stream);
        return DONE;
    }
    if (r.otherCount == MAX_NAME_CHANGES) {
        std::fclose(theirs.stream);
        return CHANGING;
    }
    compared = true;
    errno = 0;
    const int result = sameBytes(theirs.stream);
    int err = result < 0 ? (errno != 0 ? errno : EIO) : 0;
    if (err == 0 && result == 1) {
        err = platform::keepFile(theirs.stream, theirs.id, r.others[r.otherCount]);
        if (err == 0) ++r.otherCount;
    }
    std::fclose(theirs.stream);
    if (err != 0) return failedWith(err);
    return result == 1 ? DONE : REPLACED;
}
void releaseReplace(Replacement& r);
// Where stop signals are only recorded (Windows): cleans up and dies by a
// pending one. Called between the writes of a replacement.
void stopIfSignalled();
// While other threads write into the replacements' streams, which the
// cleanup closes: stopIfSignalled waits until they are let go of.
void deferStops(bool deferred);
// Writes a block to stream, a binary stream written only so, straight to
// its descriptor, and then stops if a signal is pending: false, with errno
// set, when the block cannot be written.
bool writeToStream(std::FILE* stream, const char* data, std::size_t len);
// For the name of a temporary file, the length of the name it was made for
// (the name's start); 0 if name is not the name of one.
std::size_t tempTarget(const char* name);
// Removes, from folder (shown as folderName), the temporary files made for
// the names isTarget accepts (given the name and the length of its start)
// that no live run holds. Reports on standard error each that cannot be
// removed, and a folder that cannot be listed.
void removeLeftovers(const platform::Folder& folder, const char* folderName,
                     FunctionRef<bool(const char* name, std::size_t len)> isTarget);

#endif
