#include "QuorvandelTestgen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "InPlainSet.h"
#include "LimitCases.h"
#include "ReferenceFormat.h"
#include "TempFolder.h"
#include "core/Coords.h"
#include "core/RuntimeRand.h"
#include "kernels/DrawCoords.h"

namespace {

const int SENTINEL = 12345;

// The value rand() would return after `skip` draws from `seed`.
int randAfter(unsigned int seed, long skip)
{
    runtime::srand(seed);
    for (long i = 0; i < skip; ++i) runtime::rand();
    return runtime::rand();
}

// --- rand30 and the coordinate mapping -------------------------------------

TEST(Rand30, TakesBitsThreeToTwelveOfThreeDrawsInOrder)
{
    // After srand(42) the draws are 175, 400, 17869.
    runtime::srand(42);
    EXPECT_EQ(rand30(), 194037781);
    EXPECT_EQ(runtime::rand(), 30056) << "rand30 must consume exactly three draws";
}

TEST(Rand30, AllThirtyBitsSetWhenEveryDrawHasBitsThreeToTwelveSet)
{
    // From this state the draws are 24575, 32760, 24575 (0x5FFF, 0x7FF8, 0x5FFF):
    // bits 3 to 12 are set in all three, the other bits differ.
    runtime::randState = 262666941u;
    EXPECT_EQ(rand30(), (1 << 30) - 1);
}

TEST(ToCoord, MapsTheEndsOfTheRangeAndWrapsAfterThem)
{
    const struct {
        int r30;
        int coord;
    } cases[] = {
        {0, MIN_COORD},       {1, MIN_COORD + 1},   {1000000, 0},
        {2000000, MAX_COORD}, {2000001, MIN_COORD}, {(1 << 30) - 1, 741287},  // the largest rand30 value
    };
    for (const auto& c : cases) EXPECT_EQ(toCoord(c.r30), c.coord) << "rand30 value " << c.r30;
}

// --- generators -------------------------------------------------------------

TEST(GenTest, DrawsPointsRowByRowThenQueriesAtThreeDrawsEach)
{
    fillStore(SENTINEL);
    runtime::srand(42);
    genTest(1, 2, 100000);
    const int next = runtime::rand();

    EXPECT_EQ(a[0][0], -962316);  // toCoord of the first rand30 after srand(42)

    runtime::srand(42);
    for (int c = 0; c < 2; ++c) ASSERT_EQ(a[0][c], toCoord(rand30())) << "point column " << c;
    for (int i = 0; i < 100000; ++i) {
        for (int c = 0; c < 2; ++c) ASSERT_EQ(b[i][c], toCoord(rand30())) << "query " << i << " column " << c;
    }
    EXPECT_EQ(next, randAfter(42, 6 + 3 * 2 * 100000));
}

TEST(GenTest, LeavesColumnsAndRowsOutsideTheTestAlone)
{
    fillStore(SENTINEL);
    runtime::srand(3);
    genTest(3, 2, 4);
    for (int i = 0; i < 5; ++i) {
        for (int c = 0; c < DIM; ++c) {
            const bool pointInTest = i < 3 && c < 2;
            const bool queryInTest = i < 4 && c < 2;
            EXPECT_EQ(a[i][c] == SENTINEL, !pointInTest) << "a[" << i << "][" << c << "]";
            EXPECT_EQ(b[i][c] == SENTINEL, !queryInTest) << "b[" << i << "][" << c << "]";
        }
    }
}

TEST(GenTest, SizesBeyondTheTablesDrawOnlyWhatTheTablesHold)
{
    fillStore(SENTINEL);
    runtime::srand(9);
    genTest(MAX + 7, DIM + 1, MAX + 3);
    const int nextAfterLarge = runtime::rand();
    EXPECT_EQ(nextAfterLarge, randAfter(9, 3L * DIM * 2 * MAX));

    runtime::srand(4);
    genTest(-1, 3, 2);
    const int nextAfterNegative = runtime::rand();
    EXPECT_EQ(nextAfterNegative, randAfter(4, 3 * 3 * 2));
}

TEST(SampleInput, DrawsNoRandomNumbers)
{
    runtime::srand(5);
    sampleInput();
    const int next = runtime::rand();
    EXPECT_EQ(next, randAfter(5, 0));
}

// Where each test's draws begin, reached without making the tests before it.
TEST(SeekTest, LeavesTheGeneratorAsMakingTheTestsBeforeDoes)
{
    runtime::srand(SEED);
    for (int test = 0; test <= numTests; ++test) {
        const std::uint64_t made = runtime::randState;
        seekTest(test);
        EXPECT_EQ(runtime::randState, made) << "test " << test;
        makeTest(test);
    }
}

// --- the test's bytes and its checks ----------------------------------------

// The store's test as "%d" formatting gives it.
std::string expectedFile() { return referenceTest(n, k, q, a, b); }

// The store's test as putTest hands it on.
std::string putText(LineEnd ends = LineEnd::LF)
{
    std::string text;
    auto add = [&text](const char* data, std::size_t len) {
        text.append(data, len);
        return true;
    };
    EXPECT_TRUE(putTest(add, ends));
    return text;
}

const char SAMPLE_FILE[] =
    "11 4\n"
    "-3 -9 9 -5\n"
    "8 -4 5 -10\n"
    "7 -5 -4 -6\n"
    "0 -9 -5 10\n"
    "10 10 -2 10\n"
    "-7 8 3 -2\n"
    "3 -5 5 -9\n"
    "-9 9 -5 -4\n"
    "3 5 0 -6\n"
    "5 6 9 -6\n"
    "3 -5 5 -9\n"
    "5\n"
    "-9 9 -9 -1\n"
    "7 2 -8 7\n"
    "6 5 -9 -8\n"
    "7 2 -8 7\n"
    "0 -9 -5 10\n";

TEST(PutTest, FormatsEveryNumberAsPercentDAcrossManyBlocks)
{
    // Enough rows to fill the writer's buffer many times over, with the
    // numbers whose digit counts and signs are easiest to get wrong.
    const int edges[] = {0,     -1,     1,         9,         -9,     10,      -10,    99,
                         100,   -100,   9999,      -9999,     10000,  -10000,  10001,  -10001,
                         99999, -99999, 100000,    -100000,   999999, -999999, 990000, -990000,
                         20000, -20000, MAX_COORD, MIN_COORD, 123456, -654321};
    const int edgeCount = static_cast<int>(sizeof edges / sizeof edges[0]);
    runtime::srand(11);
    genTest(MAX, DIM, 77777);
    for (int i = 0; i < 3000; ++i) {
        for (int d = 0; d < DIM; ++d) a[i * 7 % MAX][d] = edges[(i + d) % edgeCount];
    }
    b[q - 1][DIM - 1] = MIN_COORD;
    EXPECT_TRUE(sameBytes(putText(), expectedFile()));
}

TEST(PutTest, OneDimensionPutsOneNumberOnALine)
{
    fillStore(SENTINEL);
    n = 3;
    k = 1;
    q = 2;
    a[0][0] = MIN_COORD;
    a[1][0] = 0;
    a[2][0] = MAX_COORD;
    b[0][0] = -7;
    b[1][0] = 42;
    EXPECT_EQ(putText(), "3 1\n-1000000\n0\n1000000\n2\n-7\n42\n");
}

TEST(CheckTest, HoldsTheStoreAgainstTheLimits)
{
    for (const CheckCase& c : CHECK_CASES) {
        SCOPED_TRACE(c.name);
        validStore();
        c.change();
        bool holds = false;
        EXPECT_EQ(captured(stderr, [&] { holds = checkTest(); }), c.message == nullptr ? "" : c.message);
        EXPECT_EQ(holds, c.message == nullptr);
    }
}

// --- each test of the plan into its file, in a folder of its own ------------

using PrintTest = InPlainSet;

TEST_F(PrintTest, WritesTheSampleExactly)
{
    Replacement written;
    EXPECT_TRUE(printTest(0, set, written));
    releaseReplace(written);
    EXPECT_EQ(readFile("Quorvandel.00.in"), SAMPLE_FILE);
}

// Each test from where its draws begin, made while it is written: the bytes
// of makeTest and putTest, under the test's own name.
TEST_F(PrintTest, WritesEachTestOfThePlanUnderItsName)
{
    for (const int test : {1, 7, 13, numTests}) {
        SCOPED_TRACE(test);
        seekTest(test);
        makeTest(test);
        const std::string expected = putText();
        seekTest(test);
        Replacement written;
        EXPECT_TRUE(printTest(test, set, written));
        releaseReplace(written);
        char name[FILE_NAME_ROOM];
        std::snprintf(name, sizeof name, "Quorvandel.%02d.in", test);
        EXPECT_TRUE(sameBytes(readFile(name), expected));
    }
}

TEST_F(PrintTest, FolderInTheFilesPlaceFailsTheTestWithTheReason)
{
    fs::create_directory("Quorvandel.05.in");
    seekTest(5);
    bool written = true;
    Replacement file;
    EXPECT_EQ(captured(stderr, [&] { written = printTest(5, set, file); }),
              "quorvandel-testgen: cannot write Quorvandel.05.in: Is a directory\n");
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_directory("Quorvandel.05.in")) << "the folder is not ours to remove";
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
        << "the temporary file is left";
}

}  // namespace
