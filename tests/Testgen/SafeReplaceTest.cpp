#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Platform.h"
#include "SafeReplace.h"
#include "TempFolder.h"

namespace {

void writeFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

std::string folderListing()
{
    std::string names;
    for (const auto& e : fs::directory_iterator(".")) names += e.path().filename().string() + "\n";
    return names;
}

// A pid that certainly belongs to no running process: one that has exited and been reaped.
long deadPid()
{
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

TEST(TempOwner, ReadsThePidOfTemporaryNamesOnly)
{
    const struct {
        const char* name;
        long pid;
    } cases[] = {
        {"Quorvandel.07.in.1234.tmp", 1234},
        {"Quorvandel.100.in.1.tmp", 1},
        {"Quorvandel.07.in", -1},
        {"Quorvandel.07.in.tmp", -1},
        {"Quorvandel.07.in.12a.tmp", -1},
        {"Quorvandel.07.in.1234.tmp~", -1},
        {"Quorvandel..in.1234.tmp", -1},
        {"quorvandel.07.in.1234.tmp", -1},
        {"Quorvandel.07.in.1234567890.tmp", -1},
        {"x.Quorvandel.07.in.1234.tmp", -1},
        {".", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(tempOwner(c.name), c.pid) << c.name;
}

using Replace = InTempFolder;

TEST_F(Replace, NameHoldsTheOldFileUntilTheNewOneIsComplete)
{
    writeFile("Quorvandel.01.in", "old\n");
    std::FILE* f = beginReplace("Quorvandel.01.in");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    std::fflush(f);
    const std::string temp = replaceTempName();
    EXPECT_EQ(tempOwner(temp.c_str()), platform::processId()) << "temporary name " << temp;
    EXPECT_EQ(readFile("Quorvandel.01.in"), "old\n");
    EXPECT_EQ(readFile(temp), "new\n");

    int removeErr = -1;
    EXPECT_EQ(endReplace(true, removeErr), 0);
    EXPECT_EQ(removeErr, 0);
    EXPECT_EQ(readFile("Quorvandel.01.in"), "new\n");
    EXPECT_EQ(folderListing(), "Quorvandel.01.in\n");
}

TEST_F(Replace, AnIncompleteFileIsRemovedAndTheOldOneLeftAlone)
{
    writeFile("t.in", "old\n");
    std::FILE* f = beginReplace("t.in");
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
    std::FILE* f = beginReplace("t.in");
    ASSERT_NE(f, nullptr);
    int removeErr = -1;
    EXPECT_NE(endReplace(true, removeErr), 0);
    EXPECT_EQ(removeErr, 0);
    EXPECT_TRUE(fs::is_directory("t.in/sub"));
    EXPECT_EQ(folderListing(), "t.in\n");
}

TEST_F(Replace, LeftoversOfRunsThatAreGoneAreRemovedAndNothingElse)
{
    const std::string dead = "Quorvandel.04.in." + std::to_string(deadPid()) + ".tmp";
    const std::string own = "Quorvandel.05.in." + std::to_string(platform::processId()) + ".tmp";
    const std::string live = "Quorvandel.06.in." + std::to_string(getppid()) + ".tmp";
    for (const std::string& name :
         {dead, own, live, std::string("Quorvandel.04.in"), std::string("other.tmp")})
        writeFile(name, "x");
    removeLeftovers();
    EXPECT_FALSE(fs::exists(dead));
    for (const std::string& name : {own, live, std::string("Quorvandel.04.in"), std::string("other.tmp")})
        EXPECT_TRUE(fs::exists(name)) << name;
}

}  // namespace
