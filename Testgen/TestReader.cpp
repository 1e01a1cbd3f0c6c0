#include "TestReader.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>

#include "Platform.h"
#include "WideLines.h"

namespace {

const int END = -1;

// The fuzzer's build makes it tiny, so that short inputs cross many blocks.
#ifndef QUORVANDEL_READER_BLOCK
#define QUORVANDEL_READER_BLOCK (1 << 16)
#endif

std::FILE* source;
unsigned char block[QUORVANDEL_READER_BLOCK];
const unsigned char* base;  // the bytes at hand: block, or the memory input
const unsigned char* p;
const unsigned char* e;
long long baseOffset;  // of base[0] in the input
long long lineStart;   // offset of the current line
long long line;
enum { ANY, LF, CRLF } lineEnds;
int readErr;
bool failed;
long long errLine, errColumn;
char message[128];

void start()
{
    baseOffset = lineStart = 0;
    line = 1;
    lineEnds = ANY;
    readErr = 0;
    failed = false;
    message[0] = '\0';
}

int refill()
{
    if (source == nullptr || failed || readErr != 0) return END;
    baseOffset += e - base;
    const std::size_t got = std::fread(block, 1, sizeof block, source);
    base = p = block;
    e = block + got;
    if (got == 0) {
        if (std::ferror(source)) readErr = errno != 0 ? errno : EIO;
        return END;
    }
    return *p;
}

int peek() { return p < e ? *p : refill(); }

long long column() { return baseOffset + (p - base) - lineStart + 1; }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

bool failAt(long long atLine, long long atColumn, const char* format, ...)
{
    if (failed) return false;
    failed = true;
    errLine = atLine;
    errColumn = atColumn;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    return false;
}

// "expected X, found Y", at the byte found.
bool failFound(const char* expected, int c)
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
    return failAt(line, column(), "expected %s, found %s", expected, found);
}

}  // namespace

void readerStart(std::FILE* f)
{
    source = f;
    base = p = e = block;
    start();
}

void readerStartMemory(const char* data, std::size_t size)
{
    source = nullptr;
    base = p = reinterpret_cast<const unsigned char*>(data);
    e = p + size;
    start();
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
QUORVANDEL_ALWAYS_INLINE bool skipSafeNumber(const unsigned char*& at, int safe, bool negativeOk)
{
    if (e - at < 16) return false;
    const bool negative = *at == '-';
    if (negative && !negativeOk) return false;
    const unsigned char* q = at + negative;
    const std::uint64_t ends = nonDigits(platform::loadLittle64(q));
    if (ends == 0 || q[0] == '0') return false;
    const int len = platform::lowestSetBit(ends) / 8;
    if (len == 0 || len > safe) return false;
    at = q + len;
    return true;
}

}  // namespace

bool readNumber(const char* what, const char* name, int lo, int hi, int& v)
{
    if (failed) return false;
    const long long startColumn = column();
    int c = peek();
    const bool negative = c == '-';
    if (negative) {
        ++p;
        c = peek();
        if (!isDigit(c)) return failFound("a digit after '-'", c);
    } else if (!isDigit(c)) {
        return failFound(what, c);
    }
    if (c == '0') {
        const long long zeroColumn = column();
        ++p;
        if (isDigit(peek())) return failAt(line, zeroColumn, "leading zero");
        if (negative) return failAt(line, startColumn, "'-0' for zero");
    }
    // Up to 18 digits fit; a longer number is out of range whatever it is.
    long long value = 0;
    long long digits = 0;
    for (; isDigit(c = peek()); ++p, ++digits) {
        if (digits < 18) value = value * 10 + (c - '0');
    }
    if (digits > 18)
        return failAt(line, startColumn, "%s should be in [%d, %d], but has %lld digits.", name, lo, hi,
                      digits);
    if (negative) value = -value;
    if (value < lo || value > hi)
        return failAt(line, startColumn, "%s should be in [%d, %d], but is %lld.", name, lo, hi, value);
    v = static_cast<int>(value);
    return true;
}

bool readSpace()
{
    if (failed) return false;
    if (peek() != ' ') return failFound("a space", peek());
    ++p;
    return true;
}

bool readLineEnd()
{
    if (failed) return false;
    const int c = peek();
    if (c == '\r') {
        const long long crColumn = column();
        ++p;
        if (peek() != '\n') return failFound("LF after CR", peek());
        if (lineEnds == LF) return failAt(line, crColumn, "CR LF line end after LF line ends");
        lineEnds = CRLF;
    } else if (c == '\n') {
        if (lineEnds == CRLF) return failAt(line, column(), "LF line end after CR LF line ends");
        lineEnds = LF;
    } else {
        return failFound("end of line", c);
    }
    ++p;
    ++line;
    lineStart = baseOffset + (p - base);
    return true;
}

bool readRows(const char* what, const char* name, int lo, int hi, int cols, int rows)
{
    if (failed) return false;
    // The digits of the largest size every number of which lies in [lo, hi].
    int safe = 0;
    if (lo <= 0) {
        const long long bound = lo < 0 && -static_cast<long long>(lo) < hi ? -static_cast<long long>(lo) : hi;
        for (long long p10 = 10; p10 - 1 <= bound && safe < 8; p10 *= 10) ++safe;
    }
    const bool negativeOk = lo < 0;
    // A local copy of the position, kept in a register along the usual path.
    const unsigned char* at = p;
    for (int row = 0; row < rows; ++row) {
        if (lineEnds == LF) {
            const unsigned char* stop = at;
            const int skipped = skipLinesWide(at, e, cols, safe, negativeOk, rows - row, &stop);
            if (skipped > 0) {
                at = stop;
                line += skipped;
                lineStart = baseOffset + (at - base);
                row += skipped;
                if (row == rows) break;
            }
        }
        for (int d = 1; d <= cols; ++d) {
            const bool last = d == cols;
            if (skipSafeNumber(at, safe, negativeOk)) {
                if (!last && *at == ' ') {
                    ++at;
                    continue;
                }
                if (last && *at == '\n' && lineEnds == LF) {
                    ++at;
                    ++line;
                    lineStart = baseOffset + (at - base);
                    continue;
                }
                p = at;
            } else {
                p = at;
                int v;
                if (!readNumber(what, name, lo, hi, v)) return false;
            }
            if (!(last ? readLineEnd() : readSpace())) return false;
            at = p;
        }
    }
    p = at;
    return true;
}

bool readEnd()
{
    if (failed) return false;
    const int c = peek();
    return c == END ? readErr == 0 : failFound("end of file", c);
}

long long readerLine() { return errLine; }
long long readerColumn() { return errColumn; }
const char* readerMessage() { return message; }
int readerError() { return readErr; }
