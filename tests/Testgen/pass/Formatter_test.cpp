#include "pass/Formatter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ReferenceFormat.h"
#include "TempFolder.h"
#include "pass/PutInt.h"

namespace {

// Every number of the range, against snprintf, and nothing stored beyond
// the room the contract gives.
TEST(PutInt, WritesWhatSnprintfWritesAndStaysWithinItsRoom)
{
    const char SENTINEL = '\x7f';
    char buf[PUT_INT_ROOM + 8];
    char expected[16];
    int wrong = 0;
    for (int v = MIN_COORD; v <= MAX_COORD && wrong < 5; ++v) {
        std::memset(buf, SENTINEL, sizeof buf);
        const char* end = putInt(buf, v);
        const int len = std::snprintf(expected, sizeof expected, "%d ", v);
        const bool same = end - buf == len && std::memcmp(buf, expected, static_cast<std::size_t>(len)) == 0;
        bool within = true;
        for (std::size_t i = PUT_INT_ROOM; i < sizeof buf; ++i) within = within && buf[i] == SENTINEL;
        if (!same || !within) {
            ++wrong;
            ADD_FAILURE() << v << ": '" << std::string(buf, static_cast<std::size_t>(end - buf)) << "' for '"
                          << expected << "'" << (within ? "" : ", stored past its room");
        }
    }
}

struct Collected {
    std::string bytes;
    int blocks = 0;
    int refuseAt = -1;  // the block to refuse, if any
    // Takes the next block: the sink.
    bool operator()(const char* data, std::size_t len)
    {
        if (blocks++ == refuseAt) return false;
        EXPECT_TRUE(len > 0 && data[len - 1] == '\n') << "a block of part of a line";
        bytes.append(data, len);
        return true;
    }
};

// The reference's bytes with each LF made CR LF.
std::string withCrlf(const std::string& lf)
{
    std::string s;
    s.reserve(lf.size() + lf.size() / 4);
    for (const char ch : lf) {
        if (ch == '\n') s += '\r';
        s += ch;
    }
    return s;
}

// Tests of every dimension, large enough to cross many blocks, with the
// longest numbers and the edges of each length, with either line end.
TEST(FormatTest, GivesTheBytesOfSnprintfInWholeLinesAcrossBlocks)
{
    const int EDGES[] = {MIN_COORD, MAX_COORD, 0, -1, 9, -10, 99, 100, -9999, 10000, 99999, -100000, 999999};
    static int a[MAX][DIM], b[MAX][DIM];
    for (int i = 0; i < MAX; ++i) {
        for (int d = 0; d < DIM; ++d) {
            a[i][d] = EDGES[(i + d) % 13];
            b[i][d] = i % 2 == 0 ? MIN_COORD : (i * 7919 + d) % (MAX_COORD + 1);
        }
    }
    for (const LineEnd ends : {LineEnd::LF, LineEnd::CRLF}) {
        for (int k = 1; k <= DIM; ++k) {
            SCOPED_TRACE(std::string("k = ") + std::to_string(k) +
                         (ends == LineEnd::CRLF ? ", CR LF" : ", LF"));
            const int n = MAX - k, q = MAX / k;
            Collected c;
            ASSERT_TRUE(formatTest(n, k, q, a, b, ends, c));
            EXPECT_GE(c.blocks, 2) << "crosses no block boundary";
            const std::string lf = referenceTest(n, k, q, a, b);
            EXPECT_TRUE(sameBytes(c.bytes, ends == LineEnd::CRLF ? withCrlf(lf) : lf));
        }
    }
}

// Every number of the limits in every dimension, whichever way the
// processor formats them, against snprintf.
TEST(FormatTest, GivesTheBytesOfSnprintfForEveryNumberInEveryDimension)
{
    static int a[MAX][DIM], b[MAX][DIM];
    for (int k = 1; k <= DIM; ++k) {
        for (int next = MIN_COORD; next <= MAX_COORD;) {
            SCOPED_TRACE("k = " + std::to_string(k) + ", from " + std::to_string(next));
            for (int(*rows)[DIM] : {a, b}) {
                for (int i = 0; i < MAX; ++i) {
                    for (int d = 0; d < k; ++d) rows[i][d] = next <= MAX_COORD ? next++ : 0;
                }
            }
            Collected c;
            ASSERT_TRUE(formatTest(MAX, k, MAX, a, b, LineEnd::LF, c));
            EXPECT_TRUE(sameBytes(c.bytes, referenceTest(MAX, k, MAX, a, b)));
        }
    }
}

TEST(FormatTest, StopsAtTheFirstBlockTheSinkRefuses)
{
    // The longest numbers: many blocks.
    static int a[MAX][DIM], b[MAX][DIM];
    for (int i = 0; i < MAX; ++i) {
        for (int d = 0; d < DIM; ++d) a[i][d] = b[i][d] = MIN_COORD;
    }
    for (const int refuseAt : {0, 3}) {
        Collected c;
        c.refuseAt = refuseAt;
        EXPECT_FALSE(formatTest(MAX, DIM, MAX, a, b, LineEnd::LF, c));
        EXPECT_EQ(c.blocks, refuseAt + 1) << "went on after a refused block";
    }
}

}  // namespace
