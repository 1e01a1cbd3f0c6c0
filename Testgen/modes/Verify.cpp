#include "modes/Verify.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QuorvandelTestgen.h"
#include "core/Store.h"
#include "io/Report.h"
#include "pass/OnePass.h"
#include "pass/PlanOnThreads.h"
#include "platform/Platform.h"
#include "set/CompareFile.h"
#include "set/SetFolders.h"

namespace {

// What the check of one file says, held until it is that file's turn: a
// file checked on another thread is said in its order, as one thread says it.
struct FileSaid {
    char line[LAYOUT_PATH_ROOM + 128];
    // Counted into the Check once said; unmade: the file was not compared.
    bool bad, missing, unreadable, brokenLimit, unmade;
};

void clearSaid(FileSaid& f)
{
    f.line[0] = '\0';
    f.bad = f.missing = f.unreadable = f.brokenLimit = f.unmade = false;
}

// The one line a file's check says.
template <typename... Args>
void sayLine(FileSaid& f, const char* format, Args... args)
{
    std::snprintf(f.line, sizeof f.line, format, args...);
}

// One line for a file that is not right; true if it is not.
bool report(Comparison& c, const char* name, FileSaid& f)
{
    switch (c.problem) {
        case Mismatch::DIFFERS:
            sayLine(f, "%s: differs at line %lld\n", name, mismatchLine(c));
            break;
        case Mismatch::ENDS_EARLY:
            sayLine(f, "%s: ends early at line %lld\n", name, mismatchLine(c));
            break;
        case Mismatch::MORE_AFTER:
            sayLine(f, "%s: has more after the last line\n", name);
            break;
        case Mismatch::MIXES:
            sayLine(f, "%s: mixes line ends at line %lld\n", name, mismatchLine(c));
            break;
        case Mismatch::READ_FAILED:
            sayLine(f, "%s: cannot be read (%s)\n", name, std::strerror(c.readErr));
            break;
        case Mismatch::NONE:
            return false;
    }
    return true;
}

// A comparison for each thread (the first also the calling thread's); its
// block is too large for the stack.
Comparison comparisons[MAX_OWN_PASSES];

// The files checked so far against the plan.
struct Check {
    const SetFolders* set;
    // Tests that are not the set's, and of those, missing ones.
    int bad;
    int missing;
    // A file that cannot be read is not known to be the set, nor not to be.
    bool unreadable;
    bool brokenLimit;
    // The layout's own file not its own, and the entries beside it in the
    // folder it owns.
    bool ownBad;
    int foreign;
    // Answers that are not the solution's output.
    int badAnswers;
};

// Whether the layout's folder folderIndex, or one it is in, stands as no
// folder: said once for that folder, not for each of its files.
bool inNoFolder(const SetFolders& set, int folderIndex)
{
    for (int f = folderIndex; f >= 0; f = set.layout->folders[f].parent) {
        if (set.notFolder[f]) return true;
    }
    return false;
}

// Opens name in the layout's folder folderIndex (-1: the set's folder) to
// compare, or says why not (nullptr); the name shown in shown.
std::FILE* openToCompare(const SetFolders& set, int folderIndex, const char* name,
                         char (&shown)[LAYOUT_PATH_ROOM], FileSaid& f)
{
    layoutPath(*set.layout, folderIndex, name, shown);
    if (folderIndex >= 0 && !set.there[folderIndex]) {
        if (!inNoFolder(set, folderIndex)) sayLine(f, "%s: missing\n", shown);
        return nullptr;
    }
    // Only a regular file: opening a FIFO or a device could block, or read forever.
    const platform::Opened opened = platform::openRegularFile(setFolder(set, folderIndex), name);
    if (opened.stream == nullptr) {
        if (opened.other) {
            sayLine(f, "%s: not a regular file\n", shown);
        } else if (opened.err == ENOENT) {
            sayLine(f, "%s: missing\n", shown);
            f.missing = true;
        } else {
            sayLine(f, "%s: cannot be read (%s)\n", shown, std::strerror(opened.err));
            f.unreadable = true;
        }
    }
    return opened.stream;
}

// What the comparison of an open file came to, said; then closed. True if
// it is not right.
bool endCheck(Comparison& c, Made made, const char* shown, FileSaid& f)
{
    if (endComparison(c, made) == Mismatch::READ_FAILED) f.unreadable = true;
    const bool wrong = report(c, shown, f);
    std::fclose(c.file);
    return wrong;
}

// What a file's check said, said now, and counted.
void sayFile(Check& check, const FileSaid& f)
{
    std::fputs(f.line, stdout);
    if (f.bad) ++check.bad;
    if (f.missing) ++check.missing;
    if (f.unreadable) check.unreadable = true;
}

// Makes test test as make makes it (from the generator where its draws
// begin, or with a thread's own pass) and compares its file with it, with
// the comparison c; the file's check into f. A missing file leaves the
// test unmade, for the caller to make where the draws of later ones depend on it.
void checkTestFile(const SetFolders& set, int test, Comparison& c,
                   FunctionRef<Made(int test, BlockSink sink, LineEnd ends)> make, FileSaid& f)
{
    const Layout& layout = *set.layout;
    clearSaid(f);
    char name[FILE_NAME_ROOM], shown[LAYOUT_PATH_ROOM];
    const int at = testPlace(layout, test, name);
    std::FILE* file = openToCompare(set, at, name, shown, f);
    if (file != nullptr) beginComparison(c, file);
    const LineEnd ends = file != nullptr ? firstLineEnd(c) : LineEnd::LF;
    // A layout's files of LF alone are the set only so: a CR LF one is said so.
    if (file != nullptr && layout.lfOnly && ends == LineEnd::CRLF) {
        sayLine(f, "%s: CR LF line ends, where the layout's are LF\n", shown);
        std::fclose(file);
        file = nullptr;
    }
    if (file == nullptr) {
        f.bad = f.unmade = true;
        return;
    }
    auto compare = [&c](const char* expected, std::size_t count) { return compareNext(c, expected, count); };
    const Made made = make(test, compare, ends);
    if (made == Made::BROKEN_LIMIT) {
        std::fclose(file);
        f.brokenLimit = true;
        return;
    }
    if (endCheck(c, made, shown, f)) f.bad = true;
}

// The tests one after another, from the one generator: false after a
// broken limit (reported).
bool checkTestsInTurn(Check& check)
{
    auto make = [](int test, BlockSink sink, LineEnd ends) { return makeAndPutTest(test, sink, ends); };
    return walkPlan([&](int test) {
        FileSaid f;
        checkTestFile(*check.set, test, comparisons[0], make, f);
        // Made even so: every later test depends on its draws.
        if (f.unmade) makeTest(test);
        sayFile(check, f);
        if (f.brokenLimit) check.brokenLimit = true;
        return !f.brokenLimit;
    });
}

// The same on threads, each test made from its own pass, said in turn.
void checkTestsOnThreads(Check& check, int threads)
{
    static FileSaid said[numTests + 1];
    const SetFolders& set = *check.set;
    auto checked = [](const FileSaid& f) { return f.brokenLimit ? Made::BROKEN_LIMIT : Made::PUT; };
    auto begin = [](int) { return true; };
    // The sample at once: it draws nothing.
    auto sample = [&]() {
        auto make = [](int t, BlockSink sink, LineEnd ends) { return makeAndPutTest(t, sink, ends); };
        checkTestFile(set, 0, comparisons[0], make, said[0]);
        return checked(said[0]);
    };
    auto make = [&](int test, OwnPass& pass, int worker, const std::atomic<bool>&) {
        auto own = [&pass](int t, BlockSink sink, LineEnd ends) {
            return putPlanTestOwn(pass, t, sink, ends);
        };
        checkTestFile(set, test, comparisons[worker], own, said[test]);
        return checked(said[test]);
    };
    auto take = [&](int test, Made made) {
        if (made == Made::BROKEN_LIMIT) {
            check.brokenLimit = true;
            return false;
        }
        sayFile(check, said[test]);
        return true;
    };
    walkPlanOnThreads(PlanOnThreads{threads, begin, sample, make, take});
}

// The layout's own file, byte for byte, and nothing else in its folder.
void checkOwnFile(Check& check)
{
    const SetFolders& set = *check.set;
    const Layout& layout = *set.layout;
    char shown[LAYOUT_PATH_ROOM];
    FileSaid f;
    clearSaid(f);
    std::FILE* file = openToCompare(set, layout.ownFolder, layout.ownName, shown, f);
    check.ownBad = file == nullptr;
    if (file != nullptr) {
        Comparison& c = comparisons[0];
        beginComparison(c, file);
        auto compare = [](const char* expected, std::size_t count) {
            return compareNext(comparisons[0], expected, count);
        };
        const Made made = putOwnFile(layout, compare);
        // Its bytes are one file's: other line ends are a difference like any.
        if (c.problem == Mismatch::MIXES) c.problem = Mismatch::DIFFERS;
        check.ownBad = endCheck(c, made, shown, f);
    }
    sayFile(check, f);
    if (!layout.ownsFolder || !set.there[layout.ownFolder]) return;
    // Its folder goes to the judge whole: anything else there would too.
    auto foreign = [&](const char* name, int) {
        layoutPath(layout, layout.ownFolder, name, shown);
        std::printf(NOT_OWN_FILE, shown, layout.ownName);
        std::putchar('\n');
        ++check.foreign;
    };
    if (const int err = listOwnFolder(set, false, foreign)) {
        layoutPath(layout, layout.ownFolder, "", shown);
        std::printf("%s: cannot be read (%s)\n", shown, std::strerror(err));
        check.unreadable = true;
    }
}

// The summary: the tests, counted as --list counts them, then the layout's
// own file and what stands beside it, apart. "all ... are the set" only
// where all is well.
void printSummary(const Check& check, bool quiet, bool answers)
{
    const Layout& layout = *check.set->layout;
    const int tests = numTests + 1;
    const bool hasOwn = layout.ownFolder >= 0;
    const bool whole = check.bad == 0 && !check.ownBad && check.foreign == 0 && check.badAnswers == 0;
    if (whole) {
        if (quiet) return;
        std::printf("all %d files are the set", tests);
        if (hasOwn) std::printf(", and %s is the layout's", layout.ownWhat);
        if (answers) std::printf("; all %d answers are the solution's", tests);
        std::putchar('\n');
        return;
    }
    if (check.bad == 0) {
        std::printf("the %d files are the set", tests);
    } else {
        std::printf("%d of %d files %s not the set", check.bad, tests, check.bad == 1 ? "is" : "are");
    }
    if (hasOwn)
        std::printf(check.ownBad ? "; %s is not the layout's" : ", and %s is the layout's", layout.ownWhat);
    if (check.foreign > 0) {
        char folder[LAYOUT_PATH_ROOM];
        layoutPath(layout, layout.ownFolder, "", folder);
        std::printf("; %s holds %d %s not the layout's", folder, check.foreign,
                    check.foreign == 1 ? "file" : "files");
    }
    if (answers && check.badAnswers == 0) std::printf("; the %d answers are the solution's", tests);
    if (check.badAnswers > 0)
        std::printf("; %d of %d answers %s not the solution's", check.badAnswers, tests,
                    check.badAnswers == 1 ? "is" : "are");
    std::putchar('\n');
}

// One line for an answer that is not the solution's output; true if it is not.
bool reportAnswer(Comparison& c, const char* name)
{
    switch (c.problem) {
        case Mismatch::DIFFERS:
        case Mismatch::MIXES:
            std::printf("%s: differs from the solution's output at line %lld\n", name, mismatchLine(c));
            break;
        case Mismatch::ENDS_EARLY:
            std::printf("%s: ends before the solution's output at line %lld\n", name, mismatchLine(c));
            break;
        case Mismatch::MORE_AFTER:
            std::printf("%s: has more than the solution's output\n", name);
            break;
        case Mismatch::READ_FAILED:
            std::printf("%s: cannot be read (%s)\n", name, std::strerror(c.readErr));
            break;
        case Mismatch::NONE:
            return false;
    }
    return true;
}

// The solution run on test's file, and its output held against the test's
// answer; counted if it is not that answer.
void checkAnswer(Check& check, const Solution& solution, int test)
{
    const SetFolders& set = *check.set;
    const Layout& layout = *set.layout;
    char name[FILE_NAME_ROOM], shown[LAYOUT_PATH_ROOM];
    const int at = testPlace(layout, test, name);
    // The test as it stands, said already if it cannot be read.
    const platform::Opened in = at >= 0 && !set.there[at]
                                    ? platform::Opened{nullptr, {0, 0}, ENOENT, false}
                                    : platform::openRegularFile(setFolder(set, at), name);
    std::FILE* out = in.stream != nullptr ? platform::anonymousFile() : nullptr;
    if (in.stream != nullptr && out == nullptr) sayError(errno, "cannot hold the solution's output");
    const bool ran = out != nullptr && runSolution(solution, test, in.stream, out);
    if (in.stream != nullptr) std::fclose(in.stream);
    std::FILE* answer = nullptr;
    if (ran) {
        const int answerAt = answerPlace(layout, test, name);
        FileSaid f;
        clearSaid(f);
        answer = openToCompare(set, answerAt, name, shown, f);
        sayFile(check, f);
    }
    bool wrong = answer == nullptr;
    if (answer != nullptr) {
        Comparison& c = comparisons[0];
        beginComparison(c, answer);
        std::rewind(out);
        auto compare = [](const char* expected, std::size_t count) {
            return compareNext(comparisons[0], expected, count);
        };
        if (endComparison(c, putFile(out, compare)) == Mismatch::READ_FAILED) check.unreadable = true;
        wrong = reportAnswer(c, shown);
        // The solution's output, read back, is not known to be the answer.
        if (std::ferror(out)) {
            sayError(EIO, "cannot read the solution's output on test %d", test);
            check.unreadable = true;
            wrong = true;
        }
        std::fclose(answer);
    }
    if (out != nullptr) std::fclose(out);
    if (wrong) ++check.badAnswers;
}

// Where none of the plain names is there but a judge's folders are, the
// layout that was likely meant.
void hintLayout(const Check& check, const char* dir)
{
    const SetFolders& set = *check.set;
    if (set.layout != &PLAIN_LAYOUT || check.missing != numTests + 1) return;
    for (int i = 0; i < JUDGE_LAYOUT_COUNT; ++i) {
        const Layout& l = JUDGE_LAYOUTS[i];
        // The folder of its tests, from the set's folder down.
        int top = l.tests.folder;
        while (top >= 0 && l.folders[top].parent >= 0) top = l.folders[top].parent;
        if (top < 0) continue;
        platform::Folder folder;
        if (platform::enterFolder(set.folder, l.folders[top].name, folder, false).err != 0) continue;
        platform::closeFolder(folder);
        std::printf("%s holds a %s layout: try --verify --layout=%s %s\n", dir, l.name, l.name, dir);
        return;
    }
}

}  // namespace

int verifySet(const char* dir, bool quiet, const Layout& layout, const Solution& solution, int threads)
{
    SetFolders set;
    auto keepOn = [](int) { return true; };
    const bool answers = solution.command != nullptr;
    const SetOpened o = openSet(set, dir, layout, LineEnd::LF, false, answers, keepOn);
    if (o.err != 0) {
        char path[platform::PATH_ROOM];
        setFolderPath(set, o.at, path);
        sayError(o.err, "cannot read %s", path);
        closeSet(set);
        return 2;
    }
    // A folder that is no folder, said once: its files are then missing.
    for (int f = 0; f < layout.folderCount; ++f) {
        if (!set.notFolder[f]) continue;
        char inSet[LAYOUT_PATH_ROOM];
        layoutPath(layout, layout.folders[f].parent, layout.folders[f].name, inSet);
        std::printf("%s: not a folder\n", inSet);
    }
    Check check = {&set, 0, 0, false, false, false, 0, 0};
    if (threads > 1) {
        checkTestsOnThreads(check, threads);
    } else {
        checkTestsInTurn(check);
    }
    if (layout.ownFolder >= 0 && !check.brokenLimit) checkOwnFile(check);
    for (int test = 0; answers && !check.brokenLimit && test <= numTests; ++test)
        checkAnswer(check, solution, test);
    // The plan holds the limits: a test that broke one (reported) is no set to compare with.
    if (!check.brokenLimit) {
        printSummary(check, quiet, answers);
        hintLayout(check, dir);
    }
    closeSet(set);
    if (check.brokenLimit) return 2;
    if (check.unreadable) return 2;
    return check.bad == 0 && !check.ownBad && check.foreign == 0 && check.badAnswers == 0 ? 0 : 1;
}
