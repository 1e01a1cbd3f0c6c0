#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "Platform.h"
#include "SafeReplace.h"
#include "TempFolder.h"

namespace {

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

std::string folderListing(const std::string& dir = ".")
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    std::string listing;
    for (const std::string& name : names) listing += name + "\n";
    return listing;
}

TEST(TempTarget, TakesOnlyTheExactShapeOfTemporaryNames)
{
    const struct {
        const char* name;
        std::size_t target;
    } cases[] = {
        {"Quorvandel.07.in.0123456789abcdef.tmp", 16},
        {"t.in.ffffffffffffffff.tmp", 4},
        {"x.0000000000000000.tmp", 1},
        {"Quorvandel.07.in.0123456789ABCDEF.tmp", 0},
        {"Quorvandel.07.in.0123456789abcde.tmp", 0},
        {"Quorvandel.07.in.0123456789abcdef0.tmp", 0},
        {"Quorvandel.07.in.0123456789abcdeg.tmp", 0},
        {"Quorvandel.07.in.0123456789abcdef.tmp~", 0},
        {"Quorvandel.07.in.0123456789abcdef.TMP", 0},
        {"Quorvandel.07.in-0123456789abcdef.tmp", 0},
        {".0123456789abcdef.tmp", 0},
        {"Quorvandel.07.in.1234.tmp", 0},
        {"Quorvandel.07.in", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tempTarget(c.name), c.target) << c.name;
}

using Replace = InTempFolder;

TEST_F(Replace, NameHoldsTheOldFileUntilTheNewOneIsComplete)
{
    const mode_t oldMask = umask(022);
    writeFile("Quorvandel.01.in", "old\n");
    std::string temps[2];
    for (std::string& temp : temps) {
        std::FILE* f = beginReplace(".", "Quorvandel.01.in");
        ASSERT_NE(f, nullptr);
        std::fputs("new\n", f);
        std::fflush(f);
        temp = replaceTempName();
        EXPECT_EQ(tempTarget(temp.c_str()), std::strlen("Quorvandel.01.in")) << "temporary name " << temp;
        EXPECT_EQ(readFile("Quorvandel.01.in"), &temp == &temps[0] ? "old\n" : "new\n");
        EXPECT_EQ(readFile(temp), "new\n");
        struct stat info = {};
        ASSERT_EQ(lstat(temp.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u) << "not what fopen gives under umask 022";

        int removeErr = -1;
        EXPECT_EQ(endReplace(true, removeErr), 0);
        EXPECT_EQ(removeErr, 0);
        EXPECT_EQ(readFile("Quorvandel.01.in"), "new\n");
        EXPECT_EQ(folderListing(), "Quorvandel.01.in\n");
    }
    EXPECT_NE(temps[0], temps[1]) << "two replacements, one temporary name";
    umask(oldMask);
}

TEST_F(Replace, WritesIntoTheFolderItIsGiven)
{
    fs::create_directory("sub");
    std::FILE* f = beginReplace("sub", "t.in");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(replaceTempName()).rfind("sub/t.in.", 0), 0u) << replaceTempName();
    std::fputs("new\n", f);
    int removeErr = -1;
    EXPECT_EQ(endReplace(true, removeErr), 0);
    EXPECT_EQ(readFile("sub/t.in"), "new\n");
    EXPECT_EQ(folderListing(), "sub\n");
}

TEST_F(Replace, APathTooLongForTheBuffersIsRefusedNotCut)
{
    const std::string longName(platform::PATH_ROOM, 'x');
    errno = 0;
    EXPECT_EQ(beginReplace(".", longName.c_str()), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    // Fits as a name, but not with the temporary part after it.
    const std::string nearly(platform::PATH_ROOM - 10, 'x');
    errno = 0;
    EXPECT_EQ(beginReplace(".", nearly.c_str()), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_EQ(folderListing(), "");
}

TEST_F(Replace, AnEmptyFileReplacesWhatStandsUnderTheNameWithoutWritingThroughIt)
{
    writeFile("victim", "keep\n");
    fs::create_symlink("victim", "t.in");
    std::FILE* f = beginReplace(".", "t.in");
    ASSERT_NE(f, nullptr);
    int removeErr = -1;
    EXPECT_EQ(endReplace(true, removeErr), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("t.in")));
    EXPECT_EQ(fs::file_size("t.in"), 0u);
    EXPECT_EQ(readFile("victim"), "keep\n");
}

TEST_F(Replace, AnIncompleteFileIsRemovedAndTheOldOneLeftAlone)
{
    writeFile("t.in", "old\n");
    std::FILE* f = beginReplace(".", "t.in");
    ASSERT_NE(f, nullptr);
    std::fputs("part", f);
    int removeErr = -1;
    EXPECT_EQ(endReplace(false, removeErr), 0);
    EXPECT_EQ(removeErr, 0);
    EXPECT_EQ(readFile("t.in"), "old\n");
    EXPECT_EQ(folderListing(), "t.in\n");
}

TEST_F(Replace, AFailedRenameRemovesTheTemporaryFile)
{
    fs::create_directory("t.in");
    fs::create_directory("t.in/sub");
    std::FILE* f = beginReplace(".", "t.in");
    ASSERT_NE(f, nullptr);
    int removeErr = -1;
    EXPECT_NE(endReplace(true, removeErr), 0);
    EXPECT_EQ(removeErr, 0);
    EXPECT_TRUE(fs::is_directory("t.in/sub"));
    EXPECT_EQ(folderListing(), "t.in\n");
}

bool isTestIn(const char* name, std::size_t len) { return len == 4 && std::strncmp(name, "t.in", 4) == 0; }

std::string tempOf(const std::string& target, char digit)
{
    return target + "." + std::string(16, digit) + ".tmp";
}

TEST_F(Replace, LeftoversOfEndedRunsAreRemovedAndNothingElse)
{
    const std::string dead = tempOf("t.in", '1');
    writeFile(dead, "x");
    writeFile("victim", "keep\n");
    // Look-alikes: another target, other shapes, and entries no run of this program makes.
    const std::string otherTarget = tempOf("u.in", '2');
    const std::string wrongShape = "t.in.1234.tmp";
    const std::string link = tempOf("t.in", '3');
    const std::string fifo = tempOf("t.in", '4');
    const std::string folder = tempOf("t.in", '5');
    const std::string hardLink = tempOf("t.in", '6');
    for (const std::string& name : {otherTarget, wrongShape}) writeFile(name, "x");
    fs::create_symlink("victim", link);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    fs::create_hard_link("victim", hardLink);

    removeLeftovers(".", isTestIn);
    EXPECT_FALSE(fs::exists(dead));
    for (const std::string& name : {otherTarget, wrongShape, link, fifo, folder, hardLink})
        EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << name;
    EXPECT_EQ(readFile("victim"), "keep\n");
}

TEST_F(Replace, ALiveRunsTemporaryFileIsKeptUntilItEnds)
{
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const std::string live = tempOf("t.in", 'a');
    const pid_t child = fork();
    if (child == 0) {
        close(done[1]);
        platform::FileHold hold;
        int err = 0;
        std::FILE* f = platform::createExclusive(live.c_str(), hold, err);
        char c = f != nullptr ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    removeLeftovers(".", isTestIn);
    EXPECT_TRUE(fs::exists(live)) << "removed while its run was alive";

    close(done[1]);
    int status = 0;
    waitpid(child, &status, 0);
    removeLeftovers(".", isTestIn);
    EXPECT_FALSE(fs::exists(live)) << "kept after its run ended";
}

TEST_F(Replace, AFolderThatCannotBeListedIsSaid)
{
    EXPECT_EQ(captured(stderr, [] { removeLeftovers("missing", isTestIn); }),
              "quorvandel-testgen: cannot look for leftover temporary files: No such file or directory\n");
}

}  // namespace
