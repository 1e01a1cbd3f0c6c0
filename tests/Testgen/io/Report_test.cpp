#include "io/Report.h"

#include <gtest/gtest.h>

#include <cerrno>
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

}  // namespace
