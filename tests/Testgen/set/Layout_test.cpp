#include "set/Layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/Store.h"

namespace {

const Layout& named(const char* name)
{
    const Layout* layout = layoutNamed(name);
    EXPECT_NE(layout, nullptr) << name;
    return layout != nullptr ? *layout : PLAIN_LAYOUT;
}

const Layout& KATTIS = named("kattis");
const Layout& POLYGON = named("polygon");
const Layout& CMS = named("cms");

std::string pathOf(const Layout& layout, int test)
{
    char name[FILE_NAME_ROOM], path[LAYOUT_PATH_ROOM];
    layoutPath(layout, testPlace(layout, test, name), name, path);
    return path;
}

TEST(Layout, PutsEachTestWhereItsJudgeLooksForIt)
{
    const struct {
        const Layout& layout;
        int test;
        const char* path;
    } cases[] = {
        {PLAIN_LAYOUT, 0, "Quorvandel.00.in"},   {PLAIN_LAYOUT, numTests, "Quorvandel.20.in"},
        {KATTIS, 0, "data/sample/00.in"},        {KATTIS, 1, "data/secret/01.in"},
        {KATTIS, numTests, "data/secret/20.in"}, {POLYGON, 0, "tests/01"},
        {POLYGON, numTests, "tests/21"},         {CMS, 0, "input/input0.txt"},
        {CMS, numTests, "input/input20.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(pathOf(c.layout, c.test), c.path) << c.test;
}

TEST(Layout, TellsItsTestsNamesFolderByFolder)
{
    EXPECT_TRUE(isTestNameIn(KATTIS, 4, "07.in", 5));
    EXPECT_FALSE(isTestNameIn(KATTIS, 3, "07.in", 5)) << "07.in is no sample";
    EXPECT_TRUE(isTestNameIn(KATTIS, 3, "00.in", 5));
    EXPECT_FALSE(isTestNameIn(POLYGON, 0, "00", 2)) << "Polygon counts from 1";
    EXPECT_TRUE(isTestNameIn(POLYGON, 0, "21", 2));
    // Only the start that len gives is the name.
    EXPECT_TRUE(isTestNameIn(CMS, 0, "input3.txt.0123456789abcdef.tmp", 10));
    EXPECT_FALSE(isTestNameIn(CMS, -1, "input3.txt", 10));
}

// Kattis's validator in a folder the layout owns, Polygon's in the
// package's shared files/; each its whole source, LF alone.
TEST(Layout, KattisAndPolygonHoldTheirValidatorsSource)
{
    const struct {
        const Layout& layout;
        const char* path;
        bool owns;
        const char* exitValid;
    } CASES[] = {
        {KATTIS, "input_validators/quorvandel/quorvandel-validator.cpp", true, "return 42;"},
        {POLYGON, "files/quorvandel-polygon-validator.cpp", false, "return 0;"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.path);
        const Layout& l = c.layout;
        ASSERT_GE(l.ownFolder, 0);
        char path[LAYOUT_PATH_ROOM];
        layoutPath(l, l.ownFolder, l.ownName, path);
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(l.ownsFolder, c.owns);
        // The whole source, up to its last line's end.
        ASSERT_GT(l.ownLen, 1000u);
        EXPECT_EQ(l.ownBytes[l.ownLen - 1], '\n');
        EXPECT_EQ(std::strlen(l.ownBytes), l.ownLen);
        EXPECT_EQ(std::strchr(l.ownBytes, '\r'), nullptr) << "not LF alone";
        EXPECT_NE(std::strstr(l.ownBytes, "int main("), nullptr);
        EXPECT_NE(std::strstr(l.ownBytes, c.exitValid), nullptr) << "not the judge's exit status";
    }
    EXPECT_TRUE(KATTIS.lfOnly);
    for (const Layout* other : {&PLAIN_LAYOUT, &POLYGON, &CMS}) EXPECT_FALSE(other->lfOnly);
    for (const Layout* other : {&PLAIN_LAYOUT, &CMS}) EXPECT_EQ(other->ownFolder, -1);
}

TEST(Layout, IsNamedOnlyByTheJudgesNames)
{
    EXPECT_EQ(layoutNamed("polygon"), &POLYGON);
    EXPECT_EQ(layoutNamed("domjudge"), &KATTIS) << "DOMjudge takes Kattis's package";
    for (const char* name : {"plain", "Kattis", "cms ", "", "kattis|polygon|cms"}) {
        EXPECT_EQ(layoutNamed(name), nullptr) << name;
    }
}

// The names and files that usage errors and the help give come from the
// rows, in their order.
TEST(Layout, ListsAndDescribesTheJudgesLayoutsFromTheirRows)
{
    char names[LAYOUT_NAMES_ROOM];
    layoutNames(names);
    EXPECT_STREQ(names, "kattis, domjudge, polygon or cms");
    char text[4 * LAYOUT_PATH_ROOM];
    describeLayouts(text);
    EXPECT_STREQ(
        text,
        "kattis or domjudge (data/sample/00.in, data/secret/01.in..., LF only, and the validator's source in "
        "input_validators/quorvandel/), polygon (tests/01..., and the validator's source in files/) or "
        "cms (input/input0.txt...)");
}

// The documents the build configures read the names from the rows' text:
// what they read is every row's names, in order.
TEST(Layout, TheBuildReadsEveryRowsNames)
{
    std::string words;
    for (int i = 0; i < JUDGE_LAYOUT_COUNT; ++i) {
        const Layout& l = JUDGE_LAYOUTS[i];
        words += (words.empty() ? "" : " ") + std::string(l.name);
        if (l.otherName != nullptr) words += " " + std::string(l.otherName);
    }
    EXPECT_EQ(words, QUORVANDEL_LAYOUT_WORDS);
}

}  // namespace
