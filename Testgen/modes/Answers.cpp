#include "modes/Answers.h"

#include <cerrno>
#include <cstdio>

#include "PlanSize.h"
#include "io/Report.h"
#include "platform/Platform.h"
#include "set/CompareFile.h"
#include "set/FinalCheck.h"
#include "set/WriteSetFile.h"

namespace {

// A solution running on one test.
struct Running {
    int test;
    std::FILE* in;
};

// What became of a test's solution, kept until its turn in test order.
struct Result {
    bool known;
    platform::ChildEnd end;
};

// Says why the solution's answer to test is no answer; false.
bool sayFailure(const Solution& solution, int test, const platform::ChildEnd& end)
{
    if (end.timedOut) {
        say("solution ran past %g s on test %d", solution.timeLimit, test);
    } else if (end.tooMuch) {
        say("solution wrote more than %lld MiB on test %d", ANSWER_LIMIT >> 20, test);
    } else if (end.signal != 0) {
        say("solution was killed by signal %d (%s) on test %d", end.signal, platform::signalName(end.signal),
            test);
    } else {
        say("solution exited with status %d on test %d", end.status, test);
    }
    return false;
}

bool succeeded(const platform::ChildEnd& end)
{
    return !end.timedOut && !end.tooMuch && end.signal == 0 && end.status == 0;
}

// One comparison at a time; its block is too large for the stack.
Comparison comparison;

}  // namespace

bool runSolution(const Solution& solution, int test, std::FILE* in, std::FILE* out)
{
    platform::Child child;
    const int err = platform::startChild(solution.command, in, out, ANSWER_LIMIT, child);
    if (err != 0) {
        sayError(err, "cannot run the solution on test %d", test);
        return false;
    }
    const bool ended = platform::waitAnyChild(&child, 1, child.started + solution.timeLimit) == 0;
    platform::ChildEnd end = platform::endChild(child, !ended);
    stopIfSignalled();
    end.timedOut = !ended;
    return succeeded(end) || sayFailure(solution, test, end);
}

bool writeAnswers(const SetFolders& set, Replacement* written, const Solution& solution, Replacement* answers)
{
    const Layout& layout = *set.layout;
    platform::Child children[platform::MAX_CHILDREN];
    Running running[platform::MAX_CHILDREN];
    Result results[numTests + 1] = {};
    int count = 0, next = 0, turn = 0;
    bool ok = true;
    // A test whose solution could not be started (said): none after it is,
    // and those before it still finish.
    bool startFailed = false;
    // Started in test order, up to jobs at once; taken in test order.
    while (ok && turn <= numTests) {
        while (ok && !startFailed && next <= numTests && count < solution.jobs) {
            const int test = next++;
            char name[FILE_NAME_ROOM];
            const int at = answerPlace(layout, test, name);
            const Replacement& t = written[test];
            const platform::Opened in = platform::openHeldForReading(*t.folder, t.target, t.hold);
            if (in.stream == nullptr) {
                char path[platform::PATH_ROOM];
                char testName[FILE_NAME_ROOM];
                setPath(set, testPlace(layout, test, testName), testName, path);
                sayError(in.err, "cannot read %s", path);
                startFailed = true;
                break;
            }
            Outcome o = beginReplace(answers[test], setFolder(set, at), name);
            if (!done(o)) {
                std::fclose(in.stream);
                startFailed = !failSetFile(set, "write", at, name, answers[test], o);
                break;
            }
            const int err = platform::startChild(solution.command, in.stream, answers[test].stream,
                                                 ANSWER_LIMIT, children[count]);
            if (err != 0) {
                std::fclose(in.stream);
                abandonReplace(answers[test]);
                sayError(err, "cannot run the solution on test %d", test);
                startFailed = true;
                break;
            }
            running[count++] = {test, in.stream};
        }
        if (count == 0) break;
        double deadline = children[0].started + solution.timeLimit;
        for (int i = 1; i < count; ++i) {
            if (children[i].started + solution.timeLimit < deadline)
                deadline = children[i].started + solution.timeLimit;
        }
        const int ended = platform::waitAnyChild(children, count, deadline);
        // Where a stop signal is only recorded (Windows): the solutions end
        // first, so that their answers' temporary files can be removed.
        if (platform::pendingStopSignal() != 0) {
            for (int i = 0; i < count; ++i) platform::endChild(children[i], true);
            stopIfSignalled();
        }
        // The one that ended, or each past its time.
        for (int i = 0; i < count;) {
            const bool late =
                ended < 0 && platform::monotonicSeconds() >= children[i].started + solution.timeLimit;
            if (i != ended && !late) {
                ++i;
                continue;
            }
            Result& r = results[running[i].test];
            r.end = platform::endChild(children[i], late);
            r.end.timedOut = late;
            r.known = true;
            std::fclose(running[i].in);
            --count;
            children[i] = children[count];
            running[i] = running[count];
            if (ended >= 0) break;
        }
        // The answers in test order, as far as they are known.
        for (; ok && turn <= numTests && results[turn].known; ++turn) {
            char name[FILE_NAME_ROOM];
            const int at = answerPlace(layout, turn, name);
            if (!succeeded(results[turn].end)) {
                abandonReplace(answers[turn]);
                ok = sayFailure(solution, turn, results[turn].end);
                break;
            }
            const Outcome o = commitReplace(answers[turn]);
            if (!done(o)) {
                ok = failSetFile(set, "write", at, name, answers[turn], o);
                break;
            }
            if (!solution.quiet)
                std::fprintf(stderr, "Answered test %d in %.2f s.\n", turn, results[turn].end.seconds);
        }
    }
    ok = ok && !startFailed;
    // Whatever still runs after a failure is ended, and its answer given up.
    for (int i = 0; i < count; ++i) {
        platform::endChild(children[i], true);
        std::fclose(running[i].in);
        abandonReplace(answers[running[i].test]);
    }
    for (int test = turn + 1; test <= numTests && !ok; ++test) {
        if (results[test].known) abandonReplace(answers[test]);
    }
    return ok;
}

bool answersStand(const SetFolders& set, Replacement* answers)
{
    const Layout& layout = *set.layout;
    auto file = [answers](int i) -> Replacement& { return answers[i]; };
    // Another run's answer is taken with the very bytes of this run's own.
    auto sameBytes = [answers](int i, std::FILE* theirs) {
        const Replacement& a = answers[i];
        const platform::Opened own = platform::openHeldForReading(*a.folder, a.target, a.hold);
        if (own.stream == nullptr) {
            errno = own.err != 0 ? own.err : EIO;
            return -1;
        }
        auto bytes = [&own](BlockSink sink) { return putFile(own.stream, sink); };
        const int same = fileHolds(comparison, theirs, bytes);
        const bool readFailed = std::ferror(own.stream) != 0;
        std::fclose(own.stream);
        if (readFailed) {
            errno = EIO;
            return -1;
        }
        return same;
    };
    auto folderOf = [&layout](int i) {
        char name[FILE_NAME_ROOM];
        return answerPlace(layout, i, name);
    };
    return namesStand(set, numTests + 1, file, sameBytes, folderOf);
}
