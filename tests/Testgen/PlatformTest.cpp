#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "Platform.h"
#include "TempFolder.h"

namespace {

struct SeedCase {
    unsigned int seed;
    std::vector<int> first;
};

// Values the original runtime gives for these seeds.
const SeedCase SEED_CASES[] = {
    {42, {175, 400, 17869, 30056, 16083, 12879, 8016, 7644}},
    {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}},
    {0, {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285}},
};

TEST(PlatformRand, MatchesTheOriginalRuntimeAfterEachSeed)
{
    for (const SeedCase& c : SEED_CASES) {
        platform::srand(c.seed);
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(platform::rand(), c.first[i]) << "seed " << c.seed << ", value " << i + 1;
        }
    }
}

TEST(PlatformRand, MillionthValueAfterSeed42)
{
    platform::srand(42);
    int v = -1;
    for (int i = 0; i < 1000000; ++i) {
        v = platform::rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    EXPECT_EQ(v, 23967);
}

TEST(PlatformRand, ReseedingRestartsTheSequence)
{
    platform::srand(1);
    platform::rand();
    platform::srand(42);
    platform::rand();
    platform::rand();
    platform::srand(42);
    EXPECT_EQ(platform::rand(), 175);
}

TEST(PlatformRand, ThreeAtOnceGivesTheSameValuesAndStateAsThreeCalls)
{
    for (const unsigned int seed : {0u, 1u, 42u, 0xFFFFFFFFu, 262666941u}) {
        platform::srand(seed);
        int expected[3];
        for (int& v : expected) v = platform::rand();
        const int expectedNext = platform::rand();

        platform::srand(seed);
        int r1 = -1, r2 = -1, r3 = -1;
        platform::rand3(r1, r2, r3);
        EXPECT_EQ(r1, expected[0]) << "seed " << seed;
        EXPECT_EQ(r2, expected[1]) << "seed " << seed;
        EXPECT_EQ(r3, expected[2]) << "seed " << seed;
        EXPECT_EQ(platform::rand(), expectedNext) << "seed " << seed;
    }
}

using PlatformFiles = InTempFolder;

// Whatever stands under the name, nothing is opened, followed or truncated.
TEST_F(PlatformFiles, CreateExclusiveNeverOpensAnExistingEntry)
{
    std::ofstream("victim") << "keep\n";
    std::ofstream("file") << "keep\n";
    fs::create_symlink("victim", "link");
    fs::create_symlink("nowhere", "dangling");
    fs::create_hard_link("victim", "hard");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    for (const char* name : {"file", "link", "dangling", "hard", "fifo", "folder"}) {
        platform::FileHold hold = platform::NO_HOLD;
        int err = 0;
        EXPECT_EQ(platform::createExclusive(name, hold, err), nullptr) << name;
        EXPECT_EQ(err, EEXIST) << name;
    }
    EXPECT_EQ(readFile("victim"), "keep\n");
    EXPECT_EQ(readFile("file"), "keep\n");
    EXPECT_FALSE(fs::exists("nowhere"));
}

TEST_F(PlatformFiles, OpenRegularFileOpensNothingElseAndNeverBlocks)
{
    std::ofstream("file") << "1 1\n";
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    fs::create_symlink("file", "link");
    const struct {
        const char* name;
        bool opens, notRegular;
        int err;
    } cases[] = {
        {"file", true, false, 0},   {"link", true, false, 0},   {"fifo", false, true, 0},
        {"folder", false, true, 0}, {"/dev/null", false, true, 0}, {"missing", false, false, ENOENT},
    };
    for (const auto& c : cases) {
        bool notRegular = !c.notRegular;
        int err = -1;
        std::FILE* f = platform::openRegularFile(c.name, notRegular, err);
        EXPECT_EQ(f != nullptr, c.opens) << c.name;
        EXPECT_EQ(notRegular, c.notRegular) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        if (f != nullptr) {
            char line[8] = {};
            EXPECT_NE(std::fgets(line, sizeof line, f), nullptr) << c.name;
            EXPECT_STREQ(line, "1 1\n") << c.name;
            std::fclose(f);
        }
    }
}

}  // namespace
