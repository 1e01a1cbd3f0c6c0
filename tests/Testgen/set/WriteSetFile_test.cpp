#include "set/WriteSetFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "InPlainSet.h"
#include "PlanSize.h"
#include "set/FinalCheck.h"

namespace {

// A set's files in an empty folder of their own, under the plain layout.
struct WriteSetFile : InPlainSet {
    // Writes bytes under name, then made as produce ends it.
    Made write(const char* name, const std::string& bytes, Made end = Made::PUT)
    {
        auto produce = [&](BlockSink sink) {
            if (!sink(bytes.data(), bytes.size())) return Made::REFUSED;
            return end;
        };
        Replacement file;
        const Made made = writeSetFile(set, -1, name, file, produce);
        releaseReplace(file);
        return made;
    }
};

std::size_t entries()
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("."), fs::directory_iterator()));
}

TEST_F(WriteSetFile, WritingANameAgainLeavesOnlyTheSecondFile)
{
    EXPECT_EQ(write("f.in", "first, and longer\n"), Made::PUT);
    EXPECT_EQ(write("f.in", "second\n"), Made::PUT);
    EXPECT_EQ(readFile("f.in"), "second\n");
    EXPECT_EQ(entries(), 1u) << "a temporary file is left";
}

// A link under the name is replaced, whether the file is written or its
// producer stops at a broken limit (an empty file then), and what it led to
// is left alone.
TEST_F(WriteSetFile, ReplacesASymlinkUnderTheNameAndLeavesItsTargetAlone)
{
    const struct {
        Made end;
        const char* left;
    } CASES[] = {{Made::PUT, "bytes\n"}, {Made::BROKEN_LIMIT, ""}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.left);
        std::ofstream("target.txt") << "keep\n";
        fs::remove("f.in");
        fs::create_symlink("target.txt", "f.in");
        EXPECT_EQ(write("f.in", "bytes\n", c.end), c.end);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("f.in")));
        EXPECT_EQ(readFile("f.in"), c.left);
        EXPECT_EQ(readFile("target.txt"), "keep\n") << "written through the link";
        EXPECT_EQ(entries(), 2u) << "a temporary file is left";
    }
}

// The final check takes another run's file under a name only with the very
// bytes of its test, and says one with other bytes.
TEST_F(WriteSetFile, FinalCheckTakesAnotherFileUnderANameOnlyWithTheVeryBytes)
{
    const std::string BYTES = "the test\n";
    auto bytes = [&](BlockSink sink) { return sink(BYTES.data(), BYTES.size()) ? Made::PUT : Made::REFUSED; };
    auto remake = [&](int, BlockSink sink) { return bytes(sink); };
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same);
        Replacement written[numTests + 1];
        for (int test = 0; test <= numTests; ++test) {
            ASSERT_EQ(writeTestFile(set, test, written[test], bytes), Made::PUT);
        }
        // Another run's file renamed over test 3's.
        std::ofstream("theirs", std::ios::binary) << (same ? BYTES : "other\n");
        fs::permissions("theirs", fs::perms::owner_read | fs::perms::owner_write);
        fs::rename("theirs", "Quorvandel.03.in");
        bool whole = !same;
        const std::string said = captured(stderr, [&] { whole = finalCheck(set, written, nullptr, remake); });
        EXPECT_EQ(whole, same);
        EXPECT_EQ(
            said,
            same ? ""
                 : "quorvandel-testgen: Quorvandel.03.in was replaced by another program during the run\n");
        for (Replacement& file : written) releaseReplace(file);
    }
}

}  // namespace
