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
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const std::string& f : c.files) argv.push_back(const_cast<char*>(f.c_str()));
        int status = -1;
        std::string out;
        const std::string err = captured(stderr, [&] {
            out = captured(
                stdout, [&] { status = validateFiles(static_cast<int>(argv.size()), argv.data(), false, nullptr); });
        });
        EXPECT_EQ(status, c.status) << c.files[0];
        EXPECT_EQ(out, c.out) << c.files[0];
        if (c.status == 2) {
            EXPECT_THAT(err, ::testing::MatchesRegex("quorvandel-testgen: cannot read [a-z]+\\.in: .+\n"));
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

}  // namespace
