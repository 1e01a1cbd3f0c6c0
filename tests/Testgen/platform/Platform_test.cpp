#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"

namespace {

using PlatformFiles = InOpenedFolder;

TEST_F(PlatformFiles, OpenFolderTakesOnlyAFolderAndSaysWhatElseStandsThere)
{
    std::ofstream("file") << "1 1\n";
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    fs::create_directory_symlink("folder", "link");
    fs::create_symlink("nowhere", "dangling");
    const struct {
        const char* name;
        int err;
    } cases[] = {
        {"folder", 0},     {"link", 0},          {"file", ENOTDIR},
        {"fifo", ENOTDIR}, {"dangling", ENOENT}, {"missing", ENOENT},
    };
    for (const auto& c : cases) {
        platform::Folder folder;
        EXPECT_EQ(platform::openFolder(c.name, folder), c.err) << c.name;
        platform::closeFolder(folder);
    }
}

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
        const platform::Created c = platform::createExclusive(here_, name);
        EXPECT_EQ(c.stream, nullptr) << name;
        EXPECT_EQ(c.err, EEXIST) << name;
        EXPECT_EQ(c.removeErr, 0) << name;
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
    fs::create_symlink("fifo", "fifo-link");
    fs::create_symlink("/dev/tty", "tty-link");
    const struct {
        const char* name;
        bool opens, notRegular;
        int err;
    } cases[] = {
        {"file", true, false, 0},      {"link", true, false, 0},          {"fifo", false, true, 0},
        {"fifo-link", false, true, 0}, {"tty-link", false, true, 0},      {"folder", false, true, 0},
        {"/dev/null", false, true, 0}, {"missing", false, false, ENOENT},
    };
    for (const auto& c : cases) {
        const platform::Opened o = platform::openRegularFile(here_, c.name);
        std::FILE* f = o.stream;
        EXPECT_EQ(f != nullptr, c.opens) << c.name;
        EXPECT_EQ(o.other, c.notRegular) << c.name;
        EXPECT_EQ(o.err, c.err) << c.name;
        if (f != nullptr) {
            char line[8] = {};
            EXPECT_NE(std::fgets(line, sizeof line, f), nullptr) << c.name;
            EXPECT_STREQ(line, "1 1\n") << c.name;
            std::fclose(f);
        }
    }
}

// What the final check and the listing of a layout's own folder go by:
// entries not followed, a run's own kind of file told apart; a path
// followed, as -o DIR was when the run opened it.
TEST_F(PlatformFiles, FindEntryTellsWhatStandsUnderANameAndFindPathFollowsIt)
{
    std::ofstream("file") << "1 1\n";
    std::ofstream("linked") << "1 1\n";
    fs::create_hard_link("linked", "second");
    fs::create_directory("folder");
    fs::create_directory_symlink("folder", "link");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const auto idOf = [](const char* name) {
        struct stat info = {};
        EXPECT_EQ(lstat(name, &info), 0) << name;
        return platform::FileId{static_cast<unsigned long long>(info.st_dev),
                                static_cast<unsigned long long>(info.st_ino)};
    };
    const struct {
        const char* name;
        bool there, ownPlain;
    } cases[] = {
        {"file", true, true},  {"second", true, false}, {"folder", true, false},
        {"link", true, false}, {"fifo", true, false},   {"missing", false, false},
    };
    for (const auto& c : cases) {
        const platform::Found found = platform::findEntry(here_, c.name);
        EXPECT_EQ(found.err, 0) << c.name;
        EXPECT_EQ(found.there, c.there) << c.name;
        EXPECT_EQ(found.ownPlain, c.ownPlain) << c.name;
        if (c.there) {
            EXPECT_TRUE(platform::sameId(found.id, idOf(c.name))) << c.name << ": another file's id";
        }
    }
    const platform::Found followed = platform::findPath("link");
    EXPECT_TRUE(followed.there && platform::sameId(followed.id, idOf("folder"))) << "the link not followed";
    platform::Folder folder;
    ASSERT_EQ(platform::openFolder("link", folder), 0);
    EXPECT_TRUE(platform::sameId(folder.id, idOf("folder"))) << "an opened folder not known by its id";
    platform::closeFolder(folder);
    EXPECT_FALSE(platform::findPath("missing").there);
}

TEST_F(PlatformFiles, MakeFolderOpensTheFolderItMadeAndNothingElse)
{
    const mode_t oldMask = umask(027);
    fs::create_directory("old");
    fs::create_symlink("old", "link");
    const struct {
        const char* dir;
        int err;
        bool made;
    } cases[] = {
        {"new", 0, true},       {"new-slash//", 0, true}, {"old/inner", 0, true},
        {"old", EEXIST, false}, {"link", EEXIST, false},  {"old/", EEXIST, false},
        {".", EEXIST, false},   {"/", EEXIST, false},     {"none/new", ENOENT, false},
    };
    for (const auto& c : cases) {
        platform::Folder folder;
        const platform::FolderMade made = platform::makeFolder(c.dir, folder);
        EXPECT_EQ(made.err, c.err) << c.dir;
        EXPECT_EQ(made.made, c.made) << c.dir;
        EXPECT_EQ(folder.h >= 0, c.err == 0) << c.dir;
        if (c.err != 0) continue;
        struct stat info = {};
        ASSERT_EQ(lstat(c.dir, &info), 0) << c.dir;
        EXPECT_EQ(info.st_mode & 07777, 0750u) << c.dir << ": not what a new folder gets under umask 027";
        // Files go into the folder it made.
        platform::Created inside = platform::createExclusive(folder, "inside");
        ASSERT_NE(inside.stream, nullptr) << c.dir;
        std::fclose(inside.stream);
        platform::releaseHold(inside.hold);
        EXPECT_TRUE(fs::exists(std::string(c.dir) + "/inside")) << c.dir;
        platform::closeFolder(folder);
    }
    umask(oldMask);
}

TEST_F(PlatformFiles, EnterFolderMakesOrTakesAFolderInItsParentButNeverFollows)
{
    fs::create_directory("old");
    std::ofstream("old/mark") << "x\n";
    fs::create_directory_symlink("old", "link");
    fs::create_symlink("nowhere", "dangling");
    std::ofstream("file") << "1 1\n";
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const struct {
        const char* name;
        int err;
        bool made, found;
    } cases[] = {
        {"new", 0, true, false},          {"old", 0, false, true},        {"link", ELOOP, false, true},
        {"dangling", ELOOP, false, true}, {"file", ENOTDIR, false, true}, {"fifo", ENOTDIR, false, true},
    };
    for (const auto& c : cases) {
        platform::Folder folder;
        const platform::FolderMade made = platform::enterFolder(here_, c.name, folder, true);
        EXPECT_EQ(made.err, c.err) << c.name;
        EXPECT_EQ(made.made, c.made) << c.name;
        EXPECT_EQ(made.found, c.found) << c.name;
        EXPECT_EQ(folder.h >= 0, c.err == 0) << c.name;
        if (c.err != 0) continue;
        // The very folder under the name, in this one's place.
        platform::Created inside = platform::createExclusive(folder, "inside");
        ASSERT_NE(inside.stream, nullptr) << c.name;
        std::fclose(inside.stream);
        platform::releaseHold(inside.hold);
        EXPECT_TRUE(fs::exists(std::string(c.name) + "/inside")) << c.name;
        platform::closeFolder(folder);
    }
    EXPECT_FALSE(fs::exists("nowhere"));
}

// Whether the mapping that holds p is advised for huge pages ("hg" among
// its VmFlags in /proc/self/smaps).
bool hugePagesAdvisedAt(const void* p)
{
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return false;
}

// The advice covers the whole huge page that the bytes end in, and no more.
TEST(HugePages, AdvisesTheWholeHugePagesOfTheBytes)
{
    alignas(platform::HUGE_PAGE) static char memory[2 * platform::HUGE_PAGE];
    EXPECT_FALSE(platform::adviseHugePages(memory + 1, 100)) << "an unaligned start";
    ASSERT_FALSE(hugePagesAdvisedAt(memory + platform::HUGE_PAGE - 1));
    const bool taken = platform::adviseHugePages(memory, 100);
    // A kernel with transparent huge pages takes the advice, whatever their mode.
    if (access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) == 0) {
        EXPECT_TRUE(taken);
    }
    if (!taken) GTEST_SKIP() << "this kernel takes no advice for huge pages";
    EXPECT_TRUE(hugePagesAdvisedAt(memory + platform::HUGE_PAGE - 1));
    EXPECT_FALSE(hugePagesAdvisedAt(memory + platform::HUGE_PAGE));
}

}  // namespace

namespace {

// Runs command with in's bytes on its standard input; its output in out.
platform::ChildEnd runChild(const char* command, const std::string& input, std::string& output,
                            double seconds, long long limit = 1 << 20)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::fflush(in);
    platform::Child child;
    EXPECT_EQ(platform::startChild(command, in, out, limit, child), 0) << command;
    const bool ended = platform::waitAnyChild(&child, 1, platform::monotonicSeconds() + seconds) == 0;
    platform::ChildEnd end = platform::endChild(child, !ended);
    end.timedOut = !ended;
    std::rewind(out);
    output.clear();
    for (int c; (c = std::fgetc(out)) != EOF;) output += static_cast<char>(c);
    std::fclose(in);
    std::fclose(out);
    return end;
}

// A child's input from its start, its output, and what became of it.
TEST(Child, RunsACommandThroughTheShellAndSaysHowItEnded)
{
    const struct {
        const char* command;
        const char* output;
        int status, signal;
        bool tooMuch;
    } cases[] = {
        {"cat", "1 2\n3\n", 0, 0, false},
        {"read a b; echo $b; exit 3", "2\n", 3, 0, false},
        {"kill -SEGV $$", "", 0, SIGSEGV, false},
        // Killed by the file-size limit, and so said by the shell.
        {"head -c 2000 /dev/zero | tr '\\0' x", "", 0, SIGXFSZ, true},
    };
    for (const auto& c : cases) {
        std::string output;
        const platform::ChildEnd end = runChild(c.command, "1 2\n3\n", output, 30, 1000);
        EXPECT_EQ(end.status, c.status) << c.command;
        EXPECT_EQ(end.signal, c.signal) << c.command;
        EXPECT_EQ(end.tooMuch, c.tooMuch) << c.command;
        EXPECT_FALSE(end.timedOut) << c.command;
        if (!c.tooMuch) {
            EXPECT_EQ(output, c.output) << c.command;
        }
    }
}

// Past its deadline the wait gives up; ending it then ends its whole tree.
TEST(Child, EndsTheWholeTreeOfAChildPastItsTime)
{
    char pids[] = "/tmp/quorvandel-child-XXXXXX";
    const int fd = mkstemp(pids);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string command = std::string("sleep 100 & echo $! >") + pids + "; sleep 100";
    std::string output;
    const platform::ChildEnd end = runChild(command.c_str(), "", output, 0.2);
    EXPECT_TRUE(end.timedOut);
    EXPECT_EQ(end.signal, SIGKILL);
    std::ifstream left(pids);
    long pid = 0;
    left >> pid;
    ASSERT_GT(pid, 0);
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0) << "a process of the tree outlived it";
    std::remove(pids);
}

// No descriptor of the program's but the three reaches it.
TEST(Child, GetsNoDescriptorButItsThree)
{
    const int extra = open("/dev/null", O_RDONLY);  // not close-on-exec
    ASSERT_GE(extra, 3);
    std::string output;
    // One process reads its own table: a pipeline's shell holds its pipes for a
    // moment, and ls's own listing of the folder is 3.
    runChild("exec ls -1 /proc/self/fd", "", output, 30);
    close(extra);
    EXPECT_EQ(output, "0\n1\n2\n3\n");
}

}  // namespace

namespace {

// What a thread found of itself, and the gate it waits at.
struct ThreadSeen {
    platform::Gate gate;
    bool go = false;
    bool waited = false;
    sigset_t mask;
};

void waitForGo(void* arg)
{
    ThreadSeen& seen = *static_cast<ThreadSeen*>(arg);
    pthread_sigmask(SIG_SETMASK, nullptr, &seen.mask);
    platform::lockGate(seen.gate);
    while (!seen.go) platform::waitGate(seen.gate, 10);
    seen.waited = true;
    platform::unlockGate(seen.gate);
}

// A thread runs with the stop signals held back, which the thread that
// started it keeps taking, and waits at a gate until woken.
TEST(Threads, RunWithTheStopSignalsHeldBackAndWaitAtAGateUntilWoken)
{
    ThreadSeen seen;
    platform::openGate(seen.gate);
    platform::Thread thread;
    ASSERT_EQ(platform::startThread(thread, waitForGo, &seen, 1 << 16), 0);
    platform::lockGate(seen.gate);
    seen.go = true;
    platform::wakeGate(seen.gate);
    platform::unlockGate(seen.gate);
    platform::joinThread(thread);
    platform::closeGate(seen.gate);
    EXPECT_TRUE(seen.waited);
    sigset_t mine;
    pthread_sigmask(SIG_SETMASK, nullptr, &mine);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        EXPECT_EQ(sigismember(&seen.mask, sig), 1) << sig;
        EXPECT_EQ(sigismember(&mine, sig), 0) << sig;
    }
}

TEST(Threads, ProcessorsAreThoseOfTheAffinity)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(platform::processorCount(), CPU_COUNT(&set));
}

}  // namespace
