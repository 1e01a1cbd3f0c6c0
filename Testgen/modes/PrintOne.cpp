#include "modes/PrintOne.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "QuorvandelTestgen.h"
#include "io/Report.h"
#include "platform/Platform.h"

int writeStore(LineEnd ends)
{
    if (!checkTest()) return 1;
    // A reader that goes away (| head) ends the process by SIGPIPE, silently,
    // as it ends cat; on Windows, which has no such signal, the same status
    // ends it; where SIGPIPE is ignored, it is a failed write like any other.
    // The line ends are the formatter's, whatever they are to be.
    platform::setBinaryMode(stdout);
    errno = 0;
    // The blocks go to the descriptor, not through the stream's buffer: there
    // is nothing to flush, but closing can still fail.
    auto write = [](const char* data, std::size_t len) { return writeToStream(stdout, data, len); };
    if (putTest(write, ends)) return 0;
    const int err = errno;
    if (platform::readerGone(stdout, err)) std::_Exit(platform::BROKEN_PIPE_STATUS);
    sayError(err, "cannot write standard output");
    return 1;
}

int writeOneTest(int test, LineEnd ends)
{
    seekTest(test);
    makeTest(test);
    return writeStore(ends);
}
