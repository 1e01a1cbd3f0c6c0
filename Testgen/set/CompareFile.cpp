#include "set/CompareFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool fail(Comparison& c, Mismatch p)
{
    c.problem = p;
    c.problemAt = c.offset + static_cast<long long>(c.pos);
    return false;
}

// False at the end of the file or on a read error (readErr set).
bool fill(Comparison& c)
{
    if (c.pos < c.len) return true;
    c.offset += static_cast<long long>(c.len);
    c.pos = 0;
    c.len = std::fread(c.buf, 1, sizeof c.buf, c.file);
    if (c.len == 0 && std::ferror(c.file)) c.readErr = errno != 0 ? errno : EIO;
    return c.len > 0;
}

bool endOrError(Comparison& c)
{
    return fail(c, c.readErr != 0 ? Mismatch::READ_FAILED : Mismatch::ENDS_EARLY);
}

// Where the file first differs from the bytes made, with the file's line
// ends: another line end there is a mix of line ends, anything else a
// difference.
bool classify(Comparison& c, char expected)
{
    const char ch = c.buf[c.pos];
    // An LF line in a CR LF file.
    if (expected == '\r' && ch == '\n') return fail(c, Mismatch::MIXES);
    // A CR LF line in an LF file.
    if (expected == '\n' && ch == '\r') {
        ++c.pos;
        if (!fill(c)) return endOrError(c);
        return fail(c, c.buf[c.pos] == '\n' ? Mismatch::MIXES : Mismatch::DIFFERS);
    }
    return fail(c, Mismatch::DIFFERS);
}

}  // namespace

void beginComparison(Comparison& c, std::FILE* file)
{
    c.file = file;
    c.pos = c.len = 0;
    c.offset = 0;
    c.readErr = 0;
    c.problem = Mismatch::NONE;
    c.problemAt = 0;
}

LineEnd firstLineEnd(Comparison& c)
{
    if (!fill(c)) return LineEnd::LF;
    const char* lineEnd = static_cast<const char*>(std::memchr(c.buf, '\n', c.len));
    return lineEnd != nullptr && lineEnd > c.buf && lineEnd[-1] == '\r' ? LineEnd::CRLF : LineEnd::LF;
}

bool compareNext(Comparison& c, const char* expected, std::size_t count)
{
    const char* e = expected;
    const char* end = expected + count;
    while (e < end) {
        if (!fill(c)) return endOrError(c);
        const std::size_t span = std::min(static_cast<std::size_t>(end - e), c.len - c.pos);
        if (std::memcmp(e, c.buf + c.pos, span) != 0) {
            const char* at = std::mismatch(e, e + span, c.buf + c.pos).first;
            c.pos += static_cast<std::size_t>(at - e);
            return classify(c, *at);
        }
        e += span;
        c.pos += span;
    }
    return true;
}

Mismatch endComparison(Comparison& c, Made made)
{
    if (made == Made::PUT && c.problem == Mismatch::NONE && fill(c)) c.problem = Mismatch::MORE_AFTER;
    if (c.problem == Mismatch::NONE && c.readErr != 0) c.problem = Mismatch::READ_FAILED;
    return c.problem;
}

long long mismatchLine(Comparison& c)
{
    // Up to the mismatch the file matched, so its line ends are the bytes
    // made's: counted here, only for a file that does not match.
    long long lines = 1;
    long long left = c.problemAt;
    std::rewind(c.file);
    while (left > 0) {
        const std::size_t want =
            left < static_cast<long long>(sizeof c.buf) ? static_cast<std::size_t>(left) : sizeof c.buf;
        const std::size_t got = std::fread(c.buf, 1, want, c.file);
        if (got == 0) break;
        lines += std::count(c.buf, c.buf + got, '\n');
        left -= static_cast<long long>(got);
    }
    return lines;
}

Made putFile(std::FILE* file, BlockSink sink)
{
    static char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
        if (!sink(block, got)) return Made::REFUSED;
    }
    return std::ferror(file) ? Made::REFUSED : Made::PUT;
}

int fileHolds(Comparison& c, std::FILE* file, Producer produce)
{
    beginComparison(c, file);
    auto compare = [&c](const char* data, std::size_t len) { return compareNext(c, data, len); };
    const Made made = produce(compare);
    const Mismatch m = endComparison(c, made);
    if (m == Mismatch::READ_FAILED) {
        errno = c.readErr;
        return -1;
    }
    // Bytes that stopped at a broken limit are no file's.
    return m == Mismatch::NONE && made == Made::PUT ? 1 : 0;
}
