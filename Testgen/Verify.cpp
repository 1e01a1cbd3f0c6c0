#include "Verify.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Platform.h"
#include "QuorvandelTestgen.h"
#include "RuntimeRand.h"

namespace {

enum LineEnds { UNKNOWN, LF, CRLF };
enum Problem { NONE, DIFFERS, ENDS_EARLY, MORE_AFTER, MIXES, READ_FAILED };

// The file being compared, read in fixed blocks like the writer's.
std::FILE* file;
char buf[1 << 18];
std::size_t pos, len;
int readErr;
LineEnds ends;
Problem problem;
long long problemLine;
// The block of the set being compared, and the lines before it. Line numbers
// are worked out only for a problem, so that equal spans cost one memcmp.
const char* blockStart;
long long linesBefore;

bool fail(Problem p, const char* at)
{
    problem = p;
    problemLine = linesBefore + std::count(blockStart, at, '\n') + 1;
    return false;
}

// False at the end of the file or on a read error (readErr set).
bool fill()
{
    if (pos < len) return true;
    pos = 0;
    len = std::fread(buf, 1, sizeof buf, file);
    if (len == 0 && std::ferror(file)) readErr = errno != 0 ? errno : EIO;
    return len > 0;
}

bool endOrError(const char* at) { return fail(readErr != 0 ? READ_FAILED : ENDS_EARLY, at); }

// A line end of the file where the set has one, at; the first fixes the kind.
bool matchLineEnd(const char* at)
{
    const char c = buf[pos];
    if (c == '\n' && ends != CRLF) {
        ends = LF;
    } else if (c == '\r') {
        ++pos;
        if (!fill()) return endOrError(at);
        if (buf[pos] != '\n') return fail(DIFFERS, at);
        if (ends == LF) return fail(MIXES, at);
        ends = CRLF;
    } else {
        return fail(c == '\n' ? MIXES : DIFFERS, at);
    }
    ++pos;
    return true;
}

// Compares the next block of the set with the file.
bool compareBlock(void*, const char* expected, std::size_t count, int lines)
{
    blockStart = expected;
    const char* e = expected;
    const char* end = expected + count;
    while (e < end) {
        if (!fill()) return endOrError(e);
        if (ends == LF) {
            // In an LF file the bytes are the same: compare whole spans.
            const std::size_t span = std::min(static_cast<std::size_t>(end - e), len - pos);
            if (std::memcmp(e, buf + pos, span) == 0) {
                e += span;
                pos += span;
                continue;
            }
            const char* at = std::mismatch(e, e + span, buf + pos).first;
            pos += static_cast<std::size_t>(at - e);
            e = at;
        }
        // Byte by byte: in a CR LF file, up to the first line end, and at a difference.
        if (*e == '\n') {
            if (!matchLineEnd(e)) return false;
        } else if (*e == buf[pos]) {
            ++pos;
        } else {
            return fail(DIFFERS, e);
        }
        ++e;
    }
    linesBefore += lines;
    return true;
}

// One line for a file that is not right; true if it is not.
bool report(const char* name)
{
    switch (problem) {
        case DIFFERS:
            std::printf("%s: differs at line %lld\n", name, problemLine);
            break;
        case ENDS_EARLY:
            std::printf("%s: ends early at line %lld\n", name, problemLine);
            break;
        case MORE_AFTER:
            std::printf("%s: has more after the last line\n", name);
            break;
        case MIXES:
            std::printf("%s: mixes line ends at line %lld\n", name, problemLine);
            break;
        case READ_FAILED:
            std::printf("%s: cannot be read (%s)\n", name, std::strerror(readErr));
            break;
        case NONE:
            return false;
    }
    return true;
}

void ignoreEntry(const char*, void*) {}

}  // namespace

int verifySet(const char* dir)
{
    if (const int err = platform::forEachFile(dir, ignoreEntry, nullptr)) {
        std::fprintf(stderr, "quorvandel-testgen: cannot read %s: %s\n", dir, std::strerror(err));
        return 2;
    }
    int bad = 0;
    runtime::srand(SEED);
    for (int test = 0; test <= numTests; ++test) {
        // Made even when its file is missing: every later test depends on its draws.
        makeTest(test);
        char name[32];
        testFileName(test, name);
        char path[platform::PATH_ROOM];
        if (std::snprintf(path, sizeof path, "%s/%s", dir, name) >= static_cast<int>(sizeof path)) {
            std::fprintf(stderr, "quorvandel-testgen: cannot read %s: %s\n", dir,
                         std::strerror(ENAMETOOLONG));
            return 2;
        }
        // Only a regular file: opening a FIFO or a device could block, or read forever.
        bool notRegular = false;
        int openErr = 0;
        file = platform::openRegularFile(path, notRegular, openErr);
        if (file == nullptr) {
            if (notRegular) {
                std::printf("%s: not a regular file\n", name);
            } else if (openErr == ENOENT) {
                std::printf("%s: missing\n", name);
            } else {
                std::printf("%s: cannot be read (%s)\n", name, std::strerror(openErr));
            }
            ++bad;
            continue;
        }
        pos = len = 0;
        readErr = 0;
        ends = UNKNOWN;
        linesBefore = 0;
        problem = NONE;
        if (putTest(compareBlock, nullptr) && fill()) problem = MORE_AFTER;
        if (problem == NONE && readErr != 0) problem = READ_FAILED;
        std::fclose(file);
        if (report(name)) ++bad;
    }
    if (bad == 0) {
        std::printf("all %d files are the set\n", numTests + 1);
    } else {
        std::printf("%d of %d files are not the set\n", bad, numTests + 1);
    }
    return bad == 0 ? 0 : 1;
}
