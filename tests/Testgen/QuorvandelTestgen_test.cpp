#include "QuorvandelTestgen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LimitCases.h"
#include "ReferenceFormat.h"
#include "TempFolder.h"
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

// --- the writer and its checks, in a folder of their own --------------------

// The store's test as "%d" formatting gives it.
std::string expectedFile() { return referenceTest(n, k, q, a, b); }

using PrintTest = InTempFolder;

TEST_F(PrintTest, WritesTheSampleExactly)
{
    sampleInput();
    EXPECT_TRUE(printTest(0));
    EXPECT_EQ(readFile("Quorvandel.00.in"),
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
              "0 -9 -5 10\n");
}

TEST_F(PrintTest, FormatsEveryNumberAsPercentDAcrossManyBlocks)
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
    EXPECT_TRUE(printTest(3));
    EXPECT_TRUE(sameBytes(readFile("Quorvandel.03.in"), expectedFile()));
}

TEST_F(PrintTest, OneDimensionPutsOneNumberOnALine)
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
    EXPECT_TRUE(printTest(1));
    EXPECT_EQ(readFile("Quorvandel.01.in"), "3 1\n-1000000\n0\n1000000\n2\n-7\n42\n");
}

TEST_F(PrintTest, NamesTheFileAfterTheTestNumber)
{
    sampleInput();
    EXPECT_TRUE(printTest(7));
    EXPECT_TRUE(printTest(100));
    EXPECT_TRUE(fs::is_regular_file("Quorvandel.07.in"));
    EXPECT_TRUE(fs::is_regular_file("Quorvandel.100.in"));
}

TEST_F(PrintTest, WritingATestNumberAgainLeavesOnlyTheSecondFile)
{
    runtime::srand(2);
    genTest(500, 3, 500);
    EXPECT_TRUE(printTest(4));
    sampleInput();
    EXPECT_TRUE(printTest(4));
    EXPECT_EQ(readFile("Quorvandel.04.in"), expectedFile());
}

TEST_F(PrintTest, FolderInTheFilesPlaceFailsTheTestWithTheReason)
{
    fs::create_directory("Quorvandel.05.in");
    sampleInput();
    bool written = true;
    EXPECT_EQ(captured(stderr, [&] { written = printTest(5); }),
              "quorvandel-testgen: cannot write Quorvandel.05.in: Is a directory\n");
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_directory("Quorvandel.05.in")) << "the folder is not ours to remove";
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1)
        << "the temporary file is left";
}

TEST_F(PrintTest, SymlinkUnderTheNameIsReplacedAndItsTargetLeftAlone)
{
    {
        std::ofstream("target.txt") << "keep\n";
    }
    fs::create_symlink("target.txt", "Quorvandel.06.in");
    sampleInput();
    EXPECT_TRUE(printTest(6));
    EXPECT_FALSE(fs::is_symlink("Quorvandel.06.in"));
    EXPECT_EQ(readFile("Quorvandel.06.in"), expectedFile());
    EXPECT_EQ(readFile("target.txt"), "keep\n");
}

TEST_F(PrintTest, ABrokenLimitReplacesASymlinkUnderTheNameWithAnEmptyFile)
{
    {
        std::ofstream("target.txt") << "keep\n";
    }
    fs::create_symlink("target.txt", "Quorvandel.06.in");
    sampleInput();
    n = 0;
    EXPECT_EXIT(printTest(6), ::testing::ExitedWithCode(1),
                ::testing::Eq("n should be in [1, 100000], but is 0.\n"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("Quorvandel.06.in")));
    EXPECT_EQ(fs::file_size("Quorvandel.06.in"), 0u);
    EXPECT_EQ(readFile("target.txt"), "keep\n") << "written through the link";
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2)
        << "the temporary file is left";
}

// --- checks before writing --------------------------------------------------

using Checks = InTempFolder;

TEST_F(Checks, HoldTheStoreAgainstTheLimitsBeforeWriting)
{
    for (const CheckCase& c : CHECK_CASES) {
        SCOPED_TRACE(c.name);
        validStore();
        c.change();
        fs::remove("Quorvandel.09.in");
        if (c.message == nullptr) {
            const std::string expected = expectedFile();
            EXPECT_TRUE(printTest(9));
            EXPECT_TRUE(sameBytes(readFile("Quorvandel.09.in"), expected));
        } else {
            EXPECT_EXIT(printTest(9), ::testing::ExitedWithCode(1), ::testing::Eq(c.message));
            EXPECT_TRUE(fs::is_regular_file("Quorvandel.09.in")) << "the failing test's file stays";
            EXPECT_EQ(fs::file_size("Quorvandel.09.in"), 0u);
        }
    }
}

}  // namespace
