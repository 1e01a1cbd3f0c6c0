#include "io/Report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TempFolder.h"

namespace {

TEST(Report, EveryMessageStartsWithTheProgramsNameAndIsOneLine)
{
    EXPECT_EQ(captured(stderr, [] { say("invalid test number '%s' (0 to %d)", "21", 20); }),
              "quorvandel-testgen: invalid test number '21' (0 to 20)\n");
    EXPECT_EQ(captured(stderr, [] { sayError(ENOSPC, "cannot write %s", "out/Quorvandel.05.in"); }),
              "quorvandel-testgen: cannot write out/Quorvandel.05.in: No space left on device\n");
    EXPECT_EQ(captured(stderr, [] { sayError(0, "write error"); }),
              "quorvandel-testgen: write error: Input/output error\n");
}

TEST(Report, APathAsLongAsThePlatformTakesIsSaidWhole)
{
    const std::string path(platform::PATH_ROOM - 1, 'x');
    EXPECT_EQ(captured(stderr, [&] { sayError(ENAMETOOLONG, "cannot remove %s", path.c_str()); }),
              "quorvandel-testgen: cannot remove " + path + ": File name too long\n");
}

// Each call in a child of its own, as it closes standard output.
TEST(Report, StandardOutputEndsOneWayAndAFailureIsSaidWithTheModesStatus)
{
    const auto endTo = [](const char* sink, const char* report, int status, const char* failure,
                          int failStatus) {
        if (!std::freopen(sink, "w", stdout)) std::exit(99);
        std::fputs(report, stdout);
        std::exit(closeStdout(status, failure, failStatus));
    };
    EXPECT_EXIT(endTo("/dev/null", "all 21 files are the set\n", 1, "write error", 2),
                ::testing::ExitedWithCode(1), ::testing::Eq(""));
    EXPECT_EXIT(endTo("/dev/full", "all 21 files are the set\n", 0, "write error", 2),
                ::testing::ExitedWithCode(2),
                ::testing::Eq("quorvandel-testgen: write error: No space left on device\n"));
    EXPECT_EXIT(endTo("/dev/full", "1 1\n", 0, "cannot write standard output", 1),
                ::testing::ExitedWithCode(1),
                ::testing::Eq("quorvandel-testgen: cannot write standard output: No space left on device\n"));
    // Nothing left to write: nothing to fail.
    EXPECT_EXIT(endTo("/dev/full", "", 0, "write error", 2), ::testing::ExitedWithCode(0), ::testing::Eq(""));
}

}  // namespace
