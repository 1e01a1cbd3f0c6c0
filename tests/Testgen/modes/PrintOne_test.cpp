#include "modes/PrintOne.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/TextLineEnd.h"
#include "LimitCases.h"
#include "ReferenceFormat.h"
#include "TempFolder.h"
#include "core/RuntimeRand.h"

namespace {

using WriteStore = InTempFolder;

// writeStore closes standard output: each call runs in a child of its own,
// its standard output sent to out.txt.
#define EXPECT_WRITES(call, status, errors)                            \
    EXPECT_EXIT(                                                       \
        {                                                              \
            if (!std::freopen("out.txt", "wb", stdout)) std::exit(99); \
            std::exit(call);                                           \
        },                                                             \
        ::testing::ExitedWithCode(status), ::testing::Eq(errors))

TEST_F(WriteStore, WritesNothingForABrokenLimit)
{
    for (const CheckCase& c : CHECK_CASES) {
        SCOPED_TRACE(c.name);
        validStore();
        c.change();
        std::remove("out.txt");
        EXPECT_WRITES(writeStore(TEXT_LINE_END), c.message == nullptr ? 0 : 1,
                      c.message == nullptr ? "" : c.message);
        EXPECT_TRUE(sameBytes(readFile("out.txt"), c.message == nullptr ? referenceTest(n, k, q, a, b) : ""));
    }
}

TEST_F(WriteStore, EndsLinesAsAsked)
{
    sampleInput();
    const std::string lf = referenceTest(n, k, q, a, b);
    std::string crlf;
    for (const char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_WRITES(writeStore(LineEnd::LF), 0, "");
    EXPECT_TRUE(sameBytes(readFile("out.txt"), lf));
    EXPECT_WRITES(writeStore(LineEnd::CRLF), 0, "");
    EXPECT_TRUE(sameBytes(readFile("out.txt"), crlf));
}

TEST_F(WriteStore, SaysAFailedWriteWithStatusOne)
{
    sampleInput();
    EXPECT_EXIT(
        {
            if (!std::freopen("/dev/full", "wb", stdout)) std::exit(99);
            std::exit(writeStore(LineEnd::LF));
        },
        ::testing::ExitedWithCode(1),
        ::testing::Eq("quorvandel-testgen: cannot write standard output: No space left on device\n"));
}

// Test `test` alone is the test the run makes after all those before it.
TEST_F(WriteStore, OneTestIsTheRunsTest)
{
    runtime::srand(SEED);
    for (int test = 0; test <= numTests; ++test) {
        makeTest(test);
        if (test != 0 && test != 7 && test != numTests) continue;
        SCOPED_TRACE(test);
        const std::string expected = referenceTest(n, k, q, a, b);
        EXPECT_WRITES(writeOneTest(test, LineEnd::LF), 0, "");
        EXPECT_TRUE(sameBytes(readFile("out.txt"), expected));
    }
}

}  // namespace
