#include "modes/Validate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

using ValidateFiles = InTempFolder;

TEST_F(ValidateFiles, ReportsEachInvalidFileAndGoesOnPastOnesThatCannotBeRead)
{
    std::ofstream("good.in") << "1 1\n0\n1\n0\n";
    std::ofstream("bad.in") << "1 1\n0\n1\n-0\n";
    fs::create_directory("folder.in");
    const struct {
        std::vector<std::string> files;
        int status;
        std::string out;
    } cases[] = {
        {{"good.in"}, 0, "1 of 1 file valid\n"},
        {{"good.in", "bad.in"}, 1, "bad.in:4:1: '-0' for zero\n1 of 2 files valid\n"},
        {{"missing.in", "bad.in", "good.in"}, 2, "bad.in:4:1: '-0' for zero\n1 of 3 files valid\n"},
        {{"folder.in", "good.in"}, 2, "1 of 2 files valid\n"},
    };
    // On one thread and on several, the same reports in the same order.
    for (const int threads : {1, 4}) {
        for (const auto& c : cases) {
            std::vector<char*> argv;
            for (const std::string& f : c.files) argv.push_back(const_cast<char*>(f.c_str()));
            int status = -1;
            std::string out;
            const std::string err = captured(stderr, [&] {
                out = captured(stdout, [&] {
                    status =
                        validateFiles(static_cast<int>(argv.size()), argv.data(), false, nullptr, threads);
                });
            });
            EXPECT_EQ(status, c.status) << c.files[0] << ", " << threads << " threads";
            EXPECT_EQ(out, c.out) << c.files[0] << ", " << threads << " threads";
            if (c.status == 2) {
                EXPECT_THAT(err,
                            ::testing::MatchesRegex("quorvandel-testgen: cannot read [a-z]+\\.in: .+\n"));
            } else {
                EXPECT_EQ(err, "");
            }
        }
    }
}

// More files than are begun at once on threads: each said in its turn.
TEST_F(ValidateFiles, SaysManyFilesOnThreadsInTheirOrder)
{
    std::vector<std::string> files;
    std::string expected;
    int valid = 0;
    for (int i = 0; i < 300; ++i) {
        files.push_back("f" + std::to_string(i) + ".in");
        // Every seventh with something after its last line.
        const bool bad = i % 7 == 3;
        std::ofstream(files.back()) << "1 1\n0\n1\n" << i << "\n" << (bad ? "x" : "");
        if (bad) expected += files.back() + ":5:1: expected end of file, found 'x'\n";
        if (!bad) ++valid;
    }
    expected += std::to_string(valid) + " of 300 files valid\n";
    std::vector<char*> argv;
    for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
    for (const int threads : {1, 8}) {
        int status = -1;
        const std::string out = captured(stdout, [&] {
            status = validateFiles(static_cast<int>(argv.size()), argv.data(), false, nullptr, threads);
        });
        EXPECT_EQ(status, 1) << threads << " threads";
        EXPECT_EQ(out, expected) << threads << " threads";
    }
}

}  // namespace
