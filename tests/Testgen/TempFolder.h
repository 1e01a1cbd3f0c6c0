// Tests that write files run in an empty folder of their own; with the
// helpers they share: reading a file, comparing bytes, capturing output.
#ifndef QUORVANDEL_TEMP_FOLDER_H
#define QUORVANDEL_TEMP_FOLDER_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Platform.h"

namespace fs = std::filesystem;

inline std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Equal bytes, or where they first differ.
inline ::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected) return ::testing::AssertionSuccess();
    const std::size_t common = std::min(actual.size(), expected.size());
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(common), expected.begin())
            .first -
        actual.begin());
    return ::testing::AssertionFailure()
           << actual.size() << " bytes for " << expected.size() << ", first different at byte " << at << ": '"
           << actual.substr(at, 20) << "' for '" << expected.substr(at, 20) << "'";
}

// What run writes to the stream out (stdout or stderr) while it runs.
template <typename Run>
std::string captured(std::FILE* out, Run run)
{
    std::fflush(out);
    std::FILE* sink = std::tmpfile();
    const int fd = fileno(out);
    const int saved = dup(fd);
    dup2(fileno(sink), fd);
    run();
    std::fflush(out);
    dup2(saved, fd);
    close(saved);
    std::string text;
    std::rewind(sink);
    for (int c; (c = std::fgetc(sink)) != EOF;) text += static_cast<char>(c);
    std::fclose(sink);
    return text;
}

class InTempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        std::string tmpl = (fs::temp_directory_path() / "quorvandel-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    fs::path old_;
    fs::path dir_;
};

// The same, with the folder opened as a run opens its folder.
class InOpenedFolder : public InTempFolder {
protected:
    void SetUp() override
    {
        InTempFolder::SetUp();
        ASSERT_EQ(platform::openFolder(".", here_), 0);
    }
    void TearDown() override
    {
        platform::closeFolder(here_);
        InTempFolder::TearDown();
    }

    platform::Folder here_;
};

#endif
