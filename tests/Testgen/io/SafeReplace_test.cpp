#include "io/SafeReplace.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <set>
#include <string>

#include "TempFolder.h"
#include "platform/Platform.h"

// Outcomes compared and shown whole.
bool operator==(const Outcome& x, const Outcome& y)
{
    return x.err == y.err && x.replaced == y.replaced && x.removeErr == y.removeErr &&
           x.changing == y.changing;
}
std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "{err " << o.err << (o.replaced ? ", replaced" : "") << ", removeErr " << o.removeErr
               << (o.changing ? ", changing" : "") << "}";
}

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

using Replace = InOpenedFolder;

mode_t modeOf(const std::string& name)
{
    struct stat info = {};
    return lstat(name.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(Replace, NameHoldsTheOldFileUntilTheNewOneIsComplete)
{
    // The umask in force when the folder is opened decides.
    const mode_t oldMask = umask(022);
    platform::Folder folder;
    ASSERT_EQ(platform::openFolder(".", folder), 0);
    writeFile("Quorvandel.01.in", "old\n");
    std::string temps[2];
    for (std::string& temp : temps) {
        Replacement r;
        ASSERT_EQ(beginReplace(r, folder, "Quorvandel.01.in"), DONE);
        std::fputs("new\n", r.stream);
        std::fflush(r.stream);
        temp = r.temp;
        EXPECT_EQ(tempTarget(temp.c_str()), std::strlen("Quorvandel.01.in")) << "temporary name " << temp;
        EXPECT_EQ(readFile("Quorvandel.01.in"), &temp == &temps[0] ? "old\n" : "new\n");
        EXPECT_EQ(readFile(temp), "new\n");
        EXPECT_EQ(modeOf(temp), 0600u) << "others could open it before it is complete";

        EXPECT_EQ(commitReplace(r), DONE);
        EXPECT_EQ(readFile("Quorvandel.01.in"), "new\n");
        EXPECT_EQ(modeOf("Quorvandel.01.in"), 0644u) << "not what a new file gets under umask 022";
        EXPECT_EQ(folderListing(), "Quorvandel.01.in\n");
        bool compared = true;
        EXPECT_EQ(checkReplaced(
                      r, [](std::FILE*) { return 0; }, compared),
                  DONE);
        EXPECT_FALSE(compared) << "its own file's bytes read";
        releaseReplace(r);
    }
    EXPECT_NE(temps[0], temps[1]) << "two replacements, one temporary name";
    platform::closeFolder(folder);
    umask(oldMask);
}

TEST_F(Replace, TwoProcessesMakeTheirFirstTemporaryFilesUnderDifferentNames)
{
    std::string names[2];
    for (std::string& name : names) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        if (child == 0) {
            Replacement r;
            if (!done(beginReplace(r, here_, "t.in"))) _exit(1);
            const ssize_t len = static_cast<ssize_t>(std::strlen(r.temp));
            abandonReplace(r);
            _exit(write(out[1], r.temp, static_cast<std::size_t>(len)) == len ? 0 : 1);
        }
        close(out[1]);
        char buf[platform::NAME_ROOM] = {};
        const ssize_t got = read(out[0], buf, sizeof buf - 1);
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && got > 0);
        name = buf;
    }
    EXPECT_NE(names[0], names[1]) << "a name another process could foresee";
    EXPECT_EQ(folderListing(), "");
}

// Renaming the folder away and putting a link to another in its place
// changes nothing of where the file goes.
TEST_F(Replace, WritesIntoTheFolderAsItWasWhenOpened)
{
    fs::create_directory("sub");
    fs::create_directory("elsewhere");
    platform::Folder sub;
    ASSERT_EQ(platform::openFolder("sub", sub), 0);
    Replacement r;
    ASSERT_EQ(beginReplace(r, sub, "t.in"), DONE);
    fs::rename("sub", "moved");
    fs::create_directory_symlink("elsewhere", "sub");
    std::fputs("new\n", r.stream);
    EXPECT_EQ(commitReplace(r), DONE);
    EXPECT_EQ(readFile("moved/t.in"), "new\n");
    EXPECT_TRUE(fs::is_empty("elsewhere"));
    EXPECT_EQ(folderListing("moved"), "t.in\n");
    releaseReplace(r);
    platform::closeFolder(sub);
}

TEST_F(Replace, ANameTooLongForTheBuffersIsRefusedNotCut)
{
    Replacement r;
    const std::string longName(platform::NAME_ROOM, 'x');
    EXPECT_EQ(beginReplace(r, here_, longName.c_str()), failedWith(ENAMETOOLONG));
    // Fits as a name, but not with the temporary part after it.
    const std::string nearly(platform::NAME_ROOM - 10, 'x');
    EXPECT_EQ(beginReplace(r, here_, nearly.c_str()), failedWith(ENAMETOOLONG));
    EXPECT_EQ(folderListing(), "");
}

TEST_F(Replace, AnEmptyFileReplacesWhatStandsUnderTheNameWithoutWritingThroughIt)
{
    writeFile("victim", "keep\n");
    fs::create_symlink("victim", "t.in");
    Replacement r;
    ASSERT_EQ(beginReplace(r, here_, "t.in"), DONE);
    EXPECT_EQ(commitReplace(r), DONE);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("t.in")));
    EXPECT_EQ(fs::file_size("t.in"), 0u);
    EXPECT_EQ(readFile("victim"), "keep\n");
    releaseReplace(r);
}

TEST_F(Replace, AnAbandonedFileIsRemovedAndTheOldOneLeftAlone)
{
    writeFile("t.in", "old\n");
    Replacement r;
    ASSERT_EQ(beginReplace(r, here_, "t.in"), DONE);
    std::fputs("part", r.stream);
    EXPECT_EQ(abandonReplace(r), DONE);
    EXPECT_EQ(readFile("t.in"), "old\n");
    EXPECT_EQ(folderListing(), "t.in\n");
}

TEST_F(Replace, AFailedRenameRemovesTheTemporaryFile)
{
    fs::create_directory("t.in");
    fs::create_directory("t.in/sub");
    Replacement r;
    ASSERT_EQ(beginReplace(r, here_, "t.in"), DONE);
    const Outcome o = commitReplace(r);
    EXPECT_GT(o.err, 0);
    EXPECT_FALSE(o.replaced);
    EXPECT_EQ(o.removeErr, 0);
    EXPECT_TRUE(fs::is_directory("t.in/sub"));
    EXPECT_EQ(folderListing(), "t.in\n");
}

// Another program renames the temporary file away and puts its own entry
// under the name: that entry is neither renamed over the target nor removed.
TEST_F(Replace, ATemporaryFileReplacedByAnotherProgramIsNotCommitted)
{
    writeFile("victim", "keep\n");
    writeFile("t.in", "old\n");
    for (const bool asLink : {true, false}) {
        Replacement r;
        ASSERT_EQ(beginReplace(r, here_, "t.in"), DONE);
        std::fputs("new\n", r.stream);
        const std::string temp = r.temp;
        fs::rename(temp, "stolen");
        if (asLink) {
            fs::create_symlink("victim", temp);
        } else {
            fs::create_directory(temp);
        }
        EXPECT_EQ(commitReplace(r), REPLACED) << (asLink ? "link" : "folder");
        EXPECT_EQ(readFile("t.in"), "old\n");
        EXPECT_TRUE(fs::exists(fs::symlink_status(temp))) << "removed an entry of another's";
        EXPECT_EQ(readFile("victim"), "keep\n");
        fs::remove(temp);
        fs::remove("stolen");
    }
}

// What the target holds at the end: this file, the same bytes of another
// run's, or something else.
TEST_F(Replace, TheTargetIsCheckedAgainstTheFileItWasGiven)
{
    Replacement r;
    ASSERT_EQ(beginReplace(r, here_, "t.in"), DONE);
    std::fputs("new\n", r.stream);
    ASSERT_EQ(commitReplace(r), DONE);
    const struct {
        const char* what;
        void (*put)();
        Outcome expected;
    } cases[] = {
        {"the file itself", [] {}, DONE},
        {"a copy of the same bytes",
         [] {
             writeFile("other", "new\n");
             fs::rename("other", "t.in");
         },
         DONE},
        {"other bytes",
         [] {
             writeFile("other", "old\n");
             fs::rename("other", "t.in");
         },
         REPLACED},
        {"longer",
         [] {
             writeFile("other", "new\nnew\n");
             fs::rename("other", "t.in");
         },
         REPLACED},
        {"a hard link to a copy",
         [] {
             writeFile("copy", "new\n");
             fs::remove("t.in");
             fs::create_hard_link("copy", "t.in");
         },
         REPLACED},
        {"a link to a copy",
         [] {
             writeFile("copy", "new\n");
             fs::remove("t.in");
             fs::create_symlink("copy", "t.in");
         },
         REPLACED},
        {"a folder",
         [] {
             fs::remove("t.in");
             fs::create_directory("t.in");
         },
         REPLACED},
        {"nothing", [] { fs::remove_all("t.in"); }, REPLACED},
    };
    // Compared as the caller makes the bytes, through the run's folder.
    const auto sameBytes = [](std::FILE* f) {
        char buf[16] = {};
        const std::size_t got = std::fread(buf, 1, sizeof buf, f);
        return got == 4 && std::memcmp(buf, "new\n", 4) == 0 ? 1 : 0;
    };
    bool compared = false;
    for (const auto& c : cases) {
        c.put();
        EXPECT_EQ(checkReplaced(r, sameBytes, compared), c.expected) << c.what;
        if (!done(c.expected)) continue;
        // Looked at again: what was compared once is known by its id.
        EXPECT_EQ(checkReplaced(
                      r, [](std::FILE*) { return 0; }, compared),
                  DONE)
            << c.what << ", again";
        EXPECT_FALSE(compared) << c.what << ", again: compared twice";
        writeFile("other", "new\n");
        fs::rename("other", "t.in");
        EXPECT_EQ(checkReplaced(r, sameBytes, compared), DONE) << c.what << ", then another copy";
        EXPECT_TRUE(compared) << c.what << ", then another copy: not compared";
    }
    releaseReplace(r);
}

// Runs at once rename their own files over the name, as often as they
// like: each new file is compared once, and one too many is given up on.
TEST_F(Replace, ANameThatKeepsChangingIsComparedOnceAFileAndThenGivenUp)
{
    Replacement r;
    ASSERT_EQ(beginReplace(r, here_, "t.in"), DONE);
    std::fputs("new\n", r.stream);
    ASSERT_EQ(commitReplace(r), DONE);
    int comparisons = 0;
    const auto sameBytes = [&comparisons](std::FILE*) {
        ++comparisons;
        return 1;
    };
    bool compared = false;
    // The first copy put aside and back: known, not compared again.
    writeFile("other", "new\n");
    fs::rename("other", "t.in");
    EXPECT_EQ(checkReplaced(r, sameBytes, compared), DONE);
    fs::rename("t.in", "first");
    writeFile("other", "new\n");
    fs::rename("other", "t.in");
    EXPECT_EQ(checkReplaced(r, sameBytes, compared), DONE);
    fs::rename("first", "t.in");
    EXPECT_EQ(checkReplaced(r, sameBytes, compared), DONE);
    EXPECT_FALSE(compared);
    EXPECT_EQ(comparisons, 2) << "a file compared twice";
    for (int change = 3; change <= MAX_NAME_CHANGES; ++change) {
        writeFile("other", "new\n");
        fs::rename("other", "t.in");
        ASSERT_EQ(checkReplaced(r, sameBytes, compared), DONE) << "change " << change;
    }
    writeFile("other", "new\n");
    fs::rename("other", "t.in");
    EXPECT_EQ(checkReplaced(r, sameBytes, compared), CHANGING);
    EXPECT_EQ(comparisons, MAX_NAME_CHANGES) << "compared beyond the bound";
    releaseReplace(r);
}

auto isTestIn = [](const char* name, std::size_t len) {
    return len == 4 && std::strncmp(name, "t.in", 4) == 0;
};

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

    removeLeftovers(here_, ".", isTestIn);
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
        char c = platform::createExclusive(here_, live.c_str()).stream != nullptr ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1 || read(done[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    removeLeftovers(here_, ".", isTestIn);
    EXPECT_TRUE(fs::exists(live)) << "removed while its run was alive";

    close(done[1]);
    int status = 0;
    waitpid(child, &status, 0);
    removeLeftovers(here_, ".", isTestIn);
    EXPECT_FALSE(fs::exists(live)) << "kept after its run ended";
}

}  // namespace
