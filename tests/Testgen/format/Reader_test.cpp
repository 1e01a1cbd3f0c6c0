#include "format/Reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MemoryReader.h"
#include "format/InputFormat.h"

namespace {

// The block of a reader is too large for the stack.
TestReader reader;

// "LINE:COLUMN: message" of the first problem, or "valid"; with asked,
// every line held to those line ends.
std::string verdict(const std::string& input, const LineEnd* asked = nullptr)
{
    readerStartMemory(reader, input.data(), input.size());
    if (asked != nullptr) readerAskEnds(reader, *asked);
    if (validateTest(reader)) return "valid";
    return std::to_string(readerLine(reader)) + ":" + std::to_string(readerColumn(reader)) + ": " +
           readerMessage(reader);
}

struct Case {
    const char* name;
    std::string input;
    const char* expected;
};

const Case CASES[] = {
    {"smallest", "1 1\n0\n1\n0\n", "valid"},
    {"CR LF throughout", "2 2\r\n1 -2\r\n-1000000 1000000\r\n1\r\n3 4\r\n", "valid"},
    {"both limits", "1 5\n-1000000 1000000 0 -1 1\n1\n1 2 3 4 5\n", "valid"},
    {"empty file", "", "1:1: expected n, found end of file"},
    {"n zero", "0 1\n", "1:1: n should be in [1, 100000], but is 0."},
    {"n above MAX", "100001 1\n", "1:1: n should be in [1, 100000], but is 100001."},
    {"k six", "1 6\n", "1:3: k should be in [1, 5], but is 6."},
    {"q zero", "1 1\n5\n0\n", "3:1: q should be in [1, 100000], but is 0."},
    {"coordinate below", "1 2\n0 -1000001\n1\n0 0\n",
     "2:3: coordinates should be in [-1000000, 1000000], but is -1000001."},
    {"query coordinate above", "1 1\n0\n1\n1000001\n",
     "4:1: coordinates should be in [-1000000, 1000000], but is 1000001."},
    {"30 digits", "1 1\n123456789012345678901234567890\n",
     "2:1: coordinates should be in [-1000000, 1000000], but has more than 18 digits."},
    {"19 digits, negative", "1 1\n-1000000000000000000\n",
     "2:1: coordinates should be in [-1000000, 1000000], but has more than 18 digits."},
    {"18 digits", "1 1\n999999999999999999\n",
     "2:1: coordinates should be in [-1000000, 1000000], but is 999999999999999999."},
    {"leading zero", "1 1\n007\n", "2:1: leading zero"},
    {"leading zero after minus", "1 1\n-07\n", "2:2: leading zero"},
    {"minus zero", "1 1\n-0\n", "2:1: '-0' for zero"},
    {"plus sign", "1 1\n+5\n", "2:1: expected a coordinate, found '+'"},
    {"lone minus", "1 1\n- 5\n", "2:2: expected a digit after '-', found a space"},
    {"leading space", " 1 1\n", "1:1: expected n, found a space"},
    {"double space", "1 2\n1  2\n", "2:3: expected a coordinate, found a space"},
    {"trailing space", "1 1\n5 \n", "2:2: expected end of line, found a space"},
    {"too few numbers", "1 2\n5\n", "2:2: expected a space, found end of line"},
    {"too many numbers", "1 1\n5 6\n", "2:2: expected end of line, found a space"},
    {"tab", "1\t1\n", "1:2: expected a space, found byte 0x09"},
    {"NUL", std::string("1 1\n\0\n", 6), "2:1: expected a coordinate, found byte 0x00"},
    {"binary byte", "1 1\n5\xff\n", "2:2: expected end of line, found byte 0xFF"},
    {"letter in number", "1 1\n12a\n", "2:3: expected end of line, found 'a'"},
    {"no last line end", "1 1\n0\n1\n0", "4:2: expected end of line, found end of file"},
    {"blank line at end", "1 1\n0\n1\n0\n\n", "5:1: expected end of file, found end of line"},
    {"text after the end", "1 1\n0\n1\n0\nx", "5:1: expected end of file, found 'x'"},
    {"missing query line", "1 1\n0\n1\n", "4:1: expected a coordinate, found end of file"},
    {"missing q", "2 1\n0\n1\n", "4:1: expected q, found end of file"},
    {"empty line for a point", "1 1\n\n", "2:1: expected a coordinate, found end of line"},
    {"CR without LF", "1 1\r0\n", "1:5: expected LF after CR, found '0'"},
    {"LF after CR LF", "1 1\r\n0\n", "2:2: LF line end after CR LF line ends"},
    {"CR LF after LF", "1 1\n0\r\n", "2:2: CR LF line end after LF line ends"},
    {"CR CR LF", "1 1\r\r\n", "1:5: expected LF after CR, found CR"},
};

// Line ends asked for hold from the first line on, in the wide path of rows too.
TEST(TestReader, HoldsEveryLineToTheLineEndsAsked)
{
    const std::string many = [] {
        std::string s = "300 1\n";
        for (int i = 0; i < 300; ++i) s += "5\n";
        return s + "1\n5\r\n";
    }();
    const struct {
        LineEnd asked;
        std::string input;
        const char* expected;
    } cases[] = {
        {LineEnd::LF, "1 1\n0\n1\n0\n", "valid"},
        {LineEnd::LF, "1 1\r\n0\r\n1\r\n0\r\n", "1:4: CR LF line ends where LF was asked"},
        {LineEnd::LF, many, "303:2: CR LF line ends where LF was asked"},
        {LineEnd::CRLF, "1 1\r\n0\r\n1\r\n0\r\n", "valid"},
        {LineEnd::CRLF, "1 1\n0\n1\n0\n", "1:4: LF line ends where CR LF was asked"},
    };
    for (const auto& c : cases) EXPECT_EQ(verdict(c.input, &c.asked), c.expected) << c.input.substr(0, 12);
}

TEST(TestReader, AcceptsExactlyWhatPercentDWritingOfAValidTestGives)
{
    for (const Case& c : CASES) EXPECT_EQ(verdict(c.input), c.expected) << c.name;
}

TEST(TestReader, DigitsWithoutEndStopTheReadingAtTheDigitTooMany)
{
    // 20 MB of digits on one line: only the block that holds the 19th is read.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("1 1\n", f);
    const std::string chunk(1 << 20, '7');
    for (int i = 0; i < 20; ++i) std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::rewind(f);
    readerStart(reader, f);
    EXPECT_FALSE(validateTest(reader));
    EXPECT_EQ(readerError(reader), 0);
    EXPECT_EQ(std::to_string(readerLine(reader)) + ":" + std::to_string(readerColumn(reader)) + ": " +
                  readerMessage(reader),
              "2:1: coordinates should be in [-1000000, 1000000], but has more than 18 digits.");
    EXPECT_LE(std::ftell(f), static_cast<long>(sizeof reader.block)) << "read on past the number";
    std::fclose(f);
}

TEST(TestReader, ColumnsCountOnAcrossBlockBoundaries)
{
    // The bad byte sits well past the first 64 KiB block, on a line that started in it.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::string text = "100000 1\n";
    for (int i = 0; i < 20000; ++i) text += "-123456\n";
    text += "12x\n";
    std::fputs(text.c_str(), f);
    std::rewind(f);
    readerStart(reader, f);
    EXPECT_FALSE(validateTest(reader));
    EXPECT_EQ(readerLine(reader), 20002);
    EXPECT_EQ(readerColumn(reader), 3);
    EXPECT_STREQ(readerMessage(reader), "expected end of line, found 'x'");
    std::fclose(f);
}

}  // namespace
