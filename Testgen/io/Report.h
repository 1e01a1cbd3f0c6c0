// The program's own messages: a line on standard error that starts with the
// program's name, as GNU tools write theirs. The run's progress and success
// lines and the limit messages keep the texts they have always had, and the
// reports of the other modes go to standard output: neither comes here.
#ifndef QUORVANDEL_REPORT_H
#define QUORVANDEL_REPORT_H

#include "base/Compiler.h"
#include "platform/Platform.h"

// The program's name, as it is installed and as its messages begin.
constexpr char PROGRAM[] = "quorvandel-testgen";

// "quorvandel-testgen: ", the message format makes, and a line end.
void say(const char* format, ...) QUORVANDEL_PRINTF(1, 2);
// The same, with ": " and the system's text for err after the message; a
// failure whose call left no errno is said as an input/output error.
void sayError(int err, const char* format, ...) QUORVANDEL_PRINTF(2, 3);

// The one way standard output ends, whatever the mode, as coreutils'
// close_stdout ends it: flushed and closed, so that a report that did not
// reach it (a full disk, a closed stream) does not pass for one that did. A
// reader that went away ends the process quietly, with BROKEN_PIPE_STATUS,
// as SIGPIPE ends it elsewhere; any other failure, of the flush, the close
// or a write through the stream before, is said as "failure: <reason>" and
// gives failStatus. Otherwise status.
int closeStdout(int status, const char* failure, int failStatus);

// dir/name into path, for messages: name alone for the current folder "."
// or where the whole does not fit; no second separator after one that dir
// ends with.
void joinPath(char (&path)[platform::PATH_ROOM], const char* dir, const char* name);

#endif
