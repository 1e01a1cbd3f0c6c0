#include "format/Reader.h"

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "base/Bytes.h"
#include "base/Compiler.h"
#include "core/InputRules.h"
#include "kernels/Kernels.h"

namespace {

const int END = -1;

void start(TestReader& r)
{
    r.baseOffset = r.lineStart = 0;
    r.line = 1;
    r.lineEnds = LineEnd::LF;
    r.lineEndsKnown = false;
    r.lineEndsAsked = false;
    r.readErr = 0;
    r.failed = false;
    r.message[0] = '\0';
}

int refill(TestReader& r)
{
    if (r.source == nullptr || r.failed || r.readErr != 0) return END;
    r.baseOffset += r.e - r.base;
    const std::size_t got = std::fread(r.block, 1, sizeof r.block, r.source);
    r.base = r.p = r.block;
    r.e = r.block + got;
    if (got == 0) {
        if (std::ferror(r.source)) r.readErr = errno != 0 ? errno : EIO;
        return END;
    }
    return *r.p;
}

int peek(TestReader& r) { return r.p < r.e ? *r.p : refill(r); }

long long column(TestReader& r) { return r.baseOffset + (r.p - r.base) - r.lineStart + 1; }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

bool failAt(TestReader& r, long long atLine, long long atColumn, const char* format, ...)
{
    if (r.failed) return false;
    r.failed = true;
    r.errLine = atLine;
    r.errColumn = atColumn;
    va_list args;
    va_start(args, format);
    std::vsnprintf(r.message, sizeof r.message, format, args);
    va_end(args);
    return false;
}

// "expected X, found Y", at the byte found.
bool failFound(TestReader& r, const char* expected, int c)
{
    char found[16];
    if (c == END) {
        std::snprintf(found, sizeof found, "end of file");
    } else if (c == '\n') {
        std::snprintf(found, sizeof found, "end of line");
    } else if (c == ' ') {
        std::snprintf(found, sizeof found, "a space");
    } else if (c == '\r') {
        std::snprintf(found, sizeof found, "CR");
    } else if (c > ' ' && c < 0x7F) {
        std::snprintf(found, sizeof found, "'%c'", c);
    } else {
        std::snprintf(found, sizeof found, "byte 0x%02X", static_cast<unsigned int>(c));
    }
    return failAt(r, r.line, column(r), "expected %s, found %s", expected, found);
}

}  // namespace

void readerAskEnds(TestReader& r, LineEnd ends)
{
    r.lineEnds = ends;
    r.lineEndsKnown = true;
    r.lineEndsAsked = true;
}

void readerStart(TestReader& r, std::FILE* f)
{
    r.source = f;
    r.base = r.p = r.e = r.block;
    start(r);
}

namespace {

const std::uint64_t ONES = 0x0101010101010101u;

// Nonzero in the bytes of x that are not ASCII digits.
std::uint64_t nonDigits(std::uint64_t x)
{
    return ((x & 0xF0 * ONES) ^ 0x30 * ONES) | (((x & 0x0F * ONES) + 0x06 * ONES) & 0xF0 * ONES);
}

// Reading a file is mostly reading coordinates, so a number of at most
// `safe` digits, which no digits can take out of range, is skipped in one
// go: one eight-byte load tells where its digits end, and that is all that
// needs knowing of it. Anything else (a block's end, a sign alone, zeros,
// longer numbers) is left to readNumber, which reads and reports it.
QUORVANDEL_ALWAYS_INLINE bool skipSafeNumber(TestReader& r, const unsigned char*& at, int safe,
                                             bool negativeOk)
{
    if (r.e - at < 16) return false;
    const bool negative = *at == '-';
    if (negative && !negativeOk) return false;
    const unsigned char* q = at + negative;
    const std::uint64_t ends = nonDigits(bytes::loadLittle64(q));
    if (ends == 0 || q[0] == '0') return false;
    const int len = bytes::lowestSetBit(ends) / 8;
    if (len == 0 || len > safe) return false;
    at = q + len;
    return true;
}

}  // namespace

bool readNumber(TestReader& r, const InputRule& rule, int& v)
{
    if (r.failed) return false;
    const long long startColumn = column(r);
    int c = peek(r);
    const bool negative = c == '-';
    if (negative) {
        ++r.p;
        c = peek(r);
        if (!isDigit(c)) return failFound(r, "a digit after '-'", c);
    } else if (!isDigit(c)) {
        return failFound(r, rule.what, c);
    }
    if (c == '0') {
        const long long zeroColumn = column(r);
        ++r.p;
        if (isDigit(peek(r))) return failAt(r, r.line, zeroColumn, "leading zero");
        if (negative) return failAt(r, r.line, startColumn, "'-0' for zero");
    }
    // Up to 18 digits fit; a longer number is out of range whatever it is,
    // so reading stops at the digit too many, however many follow.
    const int MOST_DIGITS = 18;
    long long value = 0;
    int digits = 0;
    for (; isDigit(c = peek(r)); ++r.p, ++digits) {
        if (digits == MOST_DIGITS)
            return failAt(r, r.line, startColumn, "%s should be in [%d, %d], but has more than %d digits.",
                          rule.name, rule.lo, rule.hi, MOST_DIGITS);
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (!ruleHolds(rule, value)) {
        char message[sizeof r.message];
        rangeMessage(message, sizeof message, rule, value);
        return failAt(r, r.line, startColumn, "%s", message);
    }
    v = static_cast<int>(value);
    return true;
}

bool readSpace(TestReader& r)
{
    if (r.failed) return false;
    if (peek(r) != ' ') return failFound(r, "a space", peek(r));
    ++r.p;
    return true;
}

bool readLineEnd(TestReader& r)
{
    if (r.failed) return false;
    const int c = peek(r);
    if (c == '\r') {
        const long long crColumn = column(r);
        ++r.p;
        if (peek(r) != '\n') return failFound(r, "LF after CR", peek(r));
        if (r.lineEndsKnown && r.lineEnds == LineEnd::LF)
            return failAt(
                r, r.line, crColumn,
                r.lineEndsAsked ? "CR LF line ends where LF was asked" : "CR LF line end after LF line ends");
        r.lineEnds = LineEnd::CRLF;
    } else if (c == '\n') {
        if (r.lineEndsKnown && r.lineEnds == LineEnd::CRLF)
            return failAt(
                r, r.line, column(r),
                r.lineEndsAsked ? "LF line ends where CR LF was asked" : "LF line end after CR LF line ends");
        r.lineEnds = LineEnd::LF;
    } else {
        return failFound(r, "end of line", c);
    }
    r.lineEndsKnown = true;
    ++r.p;
    ++r.line;
    r.lineStart = r.baseOffset + (r.p - r.base);
    return true;
}

bool readRows(TestReader& r, const InputRule& rule, int cols, int rows)
{
    if (r.failed) return false;
    const int lo = rule.lo, hi = rule.hi;
    // The digits of the largest size every number of which lies in [lo, hi].
    int safe = 0;
    if (lo <= 0) {
        const long long bound = lo < 0 && -static_cast<long long>(lo) < hi ? -static_cast<long long>(lo) : hi;
        for (long long p10 = 10; p10 - 1 <= bound && safe < 8; p10 *= 10) ++safe;
    }
    const bool negativeOk = lo < 0;
    // A local copy of the position, kept in a register along the usual path.
    const unsigned char* at = r.p;
    const auto skipLinesWide = kernels().skipLinesWide;
    for (int row = 0; row < rows; ++row) {
        if (r.lineEndsKnown && r.lineEnds == LineEnd::LF) {
            const unsigned char* stop = at;
            const int skipped = skipLinesWide(at, r.e, cols, safe, negativeOk, rows - row, &stop);
            if (skipped > 0) {
                at = stop;
                r.line += skipped;
                r.lineStart = r.baseOffset + (at - r.base);
                row += skipped;
                if (row == rows) break;
            }
        }
        for (int d = 1; d <= cols; ++d) {
            const bool last = d == cols;
            if (skipSafeNumber(r, at, safe, negativeOk)) {
                if (!last && *at == ' ') {
                    ++at;
                    continue;
                }
                if (last && *at == '\n' && r.lineEndsKnown && r.lineEnds == LineEnd::LF) {
                    ++at;
                    ++r.line;
                    r.lineStart = r.baseOffset + (at - r.base);
                    continue;
                }
                r.p = at;
            } else {
                r.p = at;
                int v;
                if (!readNumber(r, rule, v)) return false;
            }
            if (!(last ? readLineEnd(r) : readSpace(r))) return false;
            at = r.p;
        }
    }
    r.p = at;
    return true;
}

bool readEnd(TestReader& r)
{
    if (r.failed) return false;
    const int c = peek(r);
    return c == END ? r.readErr == 0 : failFound(r, "end of file", c);
}

long long readerLine(const TestReader& r) { return r.errLine; }
long long readerColumn(const TestReader& r) { return r.errColumn; }
const char* readerMessage(const TestReader& r) { return r.message; }
int readerError(const TestReader& r) { return r.readErr; }
