#ifndef QUORVANDEL_SAFE_REPLACE_H
#define QUORVANDEL_SAFE_REPLACE_H

#include <cstddef>
#include <cstdio>

// Replaces a file so that, at any moment, its name holds the old file, no
// file or the complete new one: the bytes go into a temporary file beside
// it, NAME.<16 hex digits>.tmp, created exclusively under a name nobody can
// foresee, and renamed into place once complete and closed. Safe in a folder
// that others share: nothing that stands under a name is written through,
// and only files provably left by a run that has ended are removed. One
// replacement at a time.

// Makes a stop signal remove the temporary file before the process dies by it.
void guardReplacements();
// Creates the temporary file for name in folder dir ("." for the current
// one), as a binary stream; nullptr, with errno set, on failure
// (ENAMETOOLONG for a path longer than the platform layer takes).
std::FILE* beginReplace(const char* dir, const char* name);
// Closes the temporary file; if complete and the close succeeded, renames it
// into place, otherwise (or when the rename fails) removes it. Returns 0 or
// the errno of a failed close or rename; removeErr gets 0 or the errno of a
// failed removal, when the temporary file is left behind.
int endReplace(bool complete, int& removeErr);
// The path of the current (or last) temporary file.
const char* replaceTempName();
// Where stop signals are only recorded (Windows): cleans up and dies by a
// pending one. Called between the writes of a replacement.
void stopIfSignalled();
// For the name of a temporary file, the length of the name it was made for
// (the name's start); 0 if name is not the name of one.
std::size_t tempTarget(const char* name);
// Removes, from folder dir, the temporary files made for the names isTarget
// accepts (given the name and the length of its start) that no live run
// holds. Reports on standard error each that cannot be removed, and a folder
// that cannot be listed.
void removeLeftovers(const char* dir, bool (*isTarget)(const char* name, std::size_t len));

#endif
