#include "core/Layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Store.h"

namespace {

std::string pathOf(Layout layout, int test)
{
    char name[32], path[LAYOUT_PATH_ROOM];
    layoutPath(layout, testPlace(layout, test, name), name, path);
    return path;
}

TEST(Layout, PutsEachTestWhereItsJudgeLooksForIt)
{
    const struct {
        Layout layout;
        int test;
        const char* path;
    } cases[] = {
        {Layout::PLAIN, 0, "Quorvandel.00.in"},          {Layout::PLAIN, numTests, "Quorvandel.20.in"},
        {Layout::KATTIS, 0, "data/sample/00.in"},        {Layout::KATTIS, 1, "data/secret/01.in"},
        {Layout::KATTIS, numTests, "data/secret/20.in"}, {Layout::POLYGON, 0, "tests/01"},
        {Layout::POLYGON, numTests, "tests/21"},         {Layout::CMS, 0, "input/input0.txt"},
        {Layout::CMS, numTests, "input/input20.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(pathOf(c.layout, c.test), c.path) << c.test;
}

TEST(Layout, TellsItsTestsNamesFolderByFolder)
{
    EXPECT_TRUE(isTestNameIn(Layout::KATTIS, 4, "07.in", 5));
    EXPECT_FALSE(isTestNameIn(Layout::KATTIS, 3, "07.in", 5)) << "07.in is no sample";
    EXPECT_TRUE(isTestNameIn(Layout::KATTIS, 3, "00.in", 5));
    EXPECT_FALSE(isTestNameIn(Layout::POLYGON, 0, "00", 2)) << "Polygon counts from 1";
    EXPECT_TRUE(isTestNameIn(Layout::POLYGON, 0, "21", 2));
    // Only the start that len gives is the name.
    EXPECT_TRUE(isTestNameIn(Layout::CMS, 0, "input3.txt.0123456789abcdef.tmp", 10));
    EXPECT_FALSE(isTestNameIn(Layout::CMS, -1, "input3.txt", 10));
}

TEST(Layout, KattisHoldsTheValidatorsSourceInAFolderOfItsOwn)
{
    const LayoutShape& kattis = layoutShape(Layout::KATTIS);
    ASSERT_GE(kattis.ownFolder, 0);
    char path[LAYOUT_PATH_ROOM];
    layoutPath(Layout::KATTIS, kattis.ownFolder, kattis.ownName, path);
    EXPECT_STREQ(path, "input_validators/quorvandel/quorvandel-validator.cpp");
    EXPECT_TRUE(kattis.lfOnly);
    // The whole source, up to its last line's end.
    ASSERT_GT(kattis.ownLen, 1000u);
    EXPECT_EQ(kattis.ownBytes[kattis.ownLen - 1], '\n');
    EXPECT_EQ(std::strlen(kattis.ownBytes), kattis.ownLen);
    EXPECT_EQ(std::strchr(kattis.ownBytes, '\r'), nullptr) << "not LF alone, as the layout's files are";
    EXPECT_NE(std::strstr(kattis.ownBytes, "int main("), nullptr);
    for (const Layout other : {Layout::PLAIN, Layout::POLYGON, Layout::CMS}) {
        EXPECT_EQ(layoutShape(other).ownFolder, -1);
        EXPECT_FALSE(layoutShape(other).lfOnly);
    }
}

TEST(Layout, IsNamedOnlyByTheJudgesNames)
{
    Layout layout = Layout::PLAIN;
    EXPECT_TRUE(layoutNamed("polygon", layout));
    EXPECT_EQ(layout, Layout::POLYGON);
    for (const char* name : {"plain", "Kattis", "cms ", "", "kattis|polygon|cms"}) {
        layout = Layout::PLAIN;
        EXPECT_FALSE(layoutNamed(name, layout)) << name;
        EXPECT_EQ(layout, Layout::PLAIN) << name;
    }
}

}  // namespace
