#ifndef QUORVANDEL_SAFE_REPLACE_H
#define QUORVANDEL_SAFE_REPLACE_H

#include <cstdio>

// Replaces a file so that, at any moment, its name holds the old file, no
// file or the complete new one: the bytes go into a temporary file beside
// it, renamed into place once complete and closed. One replacement at a time.

// Makes a stop signal remove the temporary file before the process dies by it.
void guardReplacements();
// Opens the temporary file for fileName; nullptr, with errno set, on failure.
std::FILE* beginReplace(const char* fileName);
// Closes the temporary file; if complete and the close succeeded, renames it
// into place, otherwise (or when the rename fails) removes it. Returns 0 or
// the errno of a failed close or rename; removeErr gets 0 or the errno of a
// failed removal, when the temporary file is left behind.
int endReplace(bool complete, int& removeErr);
// The name of the current (or last) temporary file.
const char* replaceTempName();
// Where stop signals are only recorded (Windows): cleans up and dies by a
// pending one. Called between the writes of a replacement.
void stopIfSignalled();
// The pid in a temporary file's name, or -1 if name is not one.
long tempOwner(const char* name);
// Removes, from the current folder, temporary files of runs that are not
// running any more. Reports each that cannot be removed on standard error.
void removeLeftovers();

#endif
