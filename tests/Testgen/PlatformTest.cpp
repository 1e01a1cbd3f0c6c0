#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "Platform.h"
#include "TempFolder.h"

namespace {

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
        {"file", true, false, 0},   {"link", true, false, 0},      {"fifo", false, true, 0},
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
