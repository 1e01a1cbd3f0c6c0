// Tests that write files run in an empty folder of their own.
#ifndef QUORVANDEL_TEMP_FOLDER_H
#define QUORVANDEL_TEMP_FOLDER_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

inline std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

#endif
