#include "io/Report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Room for a message that names two paths.
const int MESSAGE_ROOM = 2 * platform::PATH_ROOM + 256;

// The whole line goes out in one call, so that lines of processes sharing
// standard error do not interleave within a line.
void sayLine(const char* format, std::va_list args, const char* reason)
{
    char message[MESSAGE_ROOM];
    std::vsnprintf(message, sizeof message, format, args);
    if (reason != nullptr) {
        std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, message, reason);
    } else {
        std::fprintf(stderr, "%s: %s\n", PROGRAM, message);
    }
}

}  // namespace

void say(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    sayLine(format, args, nullptr);
    va_end(args);
}

void sayError(int err, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    sayLine(format, args, std::strerror(err != 0 ? err : EIO));
    va_end(args);
}

int closeStdout(int status, const char* failure, int failStatus)
{
    // What an earlier write that failed left, for a reader that went away.
    const int errBefore = errno;
    const bool failedBefore = std::ferror(stdout) != 0;
    int err = 0;
    if (std::fflush(stdout) != 0) err = errno;
    if ((failedBefore || err != 0) && platform::readerGone(stdout, err != 0 ? err : errBefore))
        std::_Exit(platform::BROKEN_PIPE_STATUS);
    if (std::fclose(stdout) != 0 && err == 0) err = errno;
    if (!failedBefore && err == 0) return status;
    sayError(err, "%s", failure);
    return failStatus;
}

void joinPath(char (&path)[platform::PATH_ROOM], const char* dir, const char* name)
{
    const std::size_t dirLen = std::strlen(dir);
    const bool here = std::strcmp(dir, ".") == 0;
    const char last = dirLen > 0 ? dir[dirLen - 1] : '\0';
    const bool hasSeparator = last == '/' || (platform::BACKSLASH_SEPARATES && last == '\\');
    const int len =
        here ? -1 : std::snprintf(path, sizeof path, "%s%s%s", dir, hasSeparator ? "" : "/", name);
    if (len < 0 || len >= static_cast<int>(sizeof path)) std::snprintf(path, sizeof path, "%s", name);
}
