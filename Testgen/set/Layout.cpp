#include "set/Layout.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "PlanSize.h"
#include "ValidatorSource.h"

// Each row: the names; the folders and their count; where the sample and
// the other tests go, and the number of test 0; where their answers go; LF
// only; the own file's
// folder, whether the layout owns it, the file's name, bytes, length and
// what it is. The build reads each judge's
// names from its row's first two lines, for the documents.
constexpr Layout PLAIN_LAYOUT = {
    "plain",
    nullptr,
    {},
    0,
    {-1, "Quorvandel.%02d.in"},
    {-1, "Quorvandel.%02d.in"},
    0,
    {-1, "Quorvandel.%02d.ans"},
    {-1, "Quorvandel.%02d.ans"},
    false,
    -1,
    false,
    nullptr,
    nullptr,
    0,
    nullptr,
};

constexpr Layout JUDGE_LAYOUTS[] = {
    // The problem package's own names, which DOMjudge takes too; the sample
    // is the statement's example.
    {"kattis",
     "domjudge",
     {{"input_validators", -1, false},
      {"quorvandel", 0, false},
      {"data", -1, false},
      {"sample", 2, false},
      {"secret", 2, false}},
     5,
     {3, "%02d.in"},
     {4, "%02d.in"},
     0,
     {3, "%02d.ans"},
     {4, "%02d.ans"},
     true,
     1,
     true,
     VALIDATOR_SOURCE_NAME,
     VALIDATOR_SOURCE,
     sizeof VALIDATOR_SOURCE - 1,
     "the validator's source"},
    // Polygon counts its tests from 1, and keeps a package's sources, the
    // setter's checker and generators among them, in files/.
    {"polygon",
     nullptr,
     {{"tests", -1, false}, {"files", -1, false}},
     2,
     {0, "%02d"},
     {0, "%02d"},
     1,
     {0, "%02d.a"},
     {0, "%02d.a"},
     false,
     1,
     false,
     POLYGON_VALIDATOR_SOURCE_NAME,
     POLYGON_VALIDATOR_SOURCE,
     sizeof POLYGON_VALIDATOR_SOURCE - 1,
     "the validator's source"},
    {"cms",
     nullptr,
     // Its answers in output/, made only when they are written.
     {{"input", -1, false}, {"output", -1, true}},
     2,
     {0, "input%d.txt"},
     {0, "input%d.txt"},
     0,
     {1, "output%d.txt"},
     {1, "output%d.txt"},
     false,
     -1,
     false,
     nullptr,
     nullptr,
     0,
     nullptr},
};
constexpr int JUDGE_LAYOUT_COUNT = sizeof JUDGE_LAYOUTS / sizeof JUDGE_LAYOUTS[0];

namespace {

// What a row must be for the code that walks it: each folder named, under
// an earlier one; every file in one of them, under a name; the own file
// whole where there is one.
constexpr bool rowHolds(const Layout& l)
{
    if (l.name == nullptr || l.folderCount < 0 || l.folderCount > MAX_LAYOUT_FOLDERS) return false;
    for (int f = 0; f < l.folderCount; ++f) {
        if (l.folders[f].name == nullptr || l.folders[f].parent < -1 || l.folders[f].parent >= f)
            return false;
    }
    for (const LayoutFiles& files : {l.sample, l.tests, l.sampleAnswer, l.testAnswers}) {
        if (files.pattern == nullptr || files.folder < -1 || files.folder >= l.folderCount) return false;
    }
    if (l.ownFolder < 0) return l.ownFolder == -1 && !l.ownsFolder && l.ownName == nullptr && l.ownLen == 0;
    return l.ownFolder < l.folderCount && l.ownName != nullptr && l.ownBytes != nullptr &&
           l.ownWhat != nullptr;
}

constexpr bool rowsHold()
{
    if (!rowHolds(PLAIN_LAYOUT)) return false;
    for (const Layout& l : JUDGE_LAYOUTS) {
        if (!rowHolds(l)) return false;
    }
    return true;
}
static_assert(rowsHold(), "each layout's row is whole");

// Appends to text at len, within size; len grows by what fit.
void append(char* text, std::size_t size, std::size_t& len, const char* part)
{
    if (len >= size) return;
    const int wrote = std::snprintf(text + len, size - len, "%s", part);
    if (wrote > 0) len += static_cast<std::size_t>(wrote);
}

// The separator before judge layout i in a list of them: "", ", " or " or ".
const char* listSeparator(int i)
{
    if (i == 0) return "";
    return i == JUDGE_LAYOUT_COUNT - 1 ? " or " : ", ";
}

}  // namespace

const Layout* layoutNamed(const char* name)
{
    for (const Layout& l : JUDGE_LAYOUTS) {
        if (std::strcmp(name, l.name) == 0 || (l.otherName != nullptr && std::strcmp(name, l.otherName) == 0))
            return &l;
    }
    return nullptr;
}

void layoutNames(char (&names)[LAYOUT_NAMES_ROOM])
{
    // Every name, the other names after their layout's.
    int count = 0;
    for (const Layout& l : JUDGE_LAYOUTS) count += l.otherName != nullptr ? 2 : 1;
    std::size_t len = 0;
    names[0] = '\0';
    int i = 0;
    for (const Layout& l : JUDGE_LAYOUTS) {
        for (const char* name : {l.name, l.otherName}) {
            if (name == nullptr) continue;
            append(names, sizeof names, len, i == 0 ? "" : (i == count - 1 ? " or " : ", "));
            append(names, sizeof names, len, name);
            ++i;
        }
    }
}

void describeLayouts(char (&text)[4 * LAYOUT_PATH_ROOM])
{
    std::size_t len = 0;
    text[0] = '\0';
    for (int i = 0; i < JUDGE_LAYOUT_COUNT; ++i) {
        const Layout& l = JUDGE_LAYOUTS[i];
        char name[FILE_NAME_ROOM], path[LAYOUT_PATH_ROOM];
        append(text, sizeof text, len, listSeparator(i));
        append(text, sizeof text, len, l.name);
        if (l.otherName != nullptr) {
            append(text, sizeof text, len, " or ");
            append(text, sizeof text, len, l.otherName);
        }
        append(text, sizeof text, len, " (");
        // The sample's path, and the next test's where the sample stands apart.
        layoutPath(l, testPlace(l, 0, name), name, path);
        append(text, sizeof text, len, path);
        if (l.sample.folder != l.tests.folder || std::strcmp(l.sample.pattern, l.tests.pattern) != 0) {
            layoutPath(l, testPlace(l, 1, name), name, path);
            append(text, sizeof text, len, ", ");
            append(text, sizeof text, len, path);
        }
        append(text, sizeof text, len, "...");
        if (l.lfOnly) append(text, sizeof text, len, ", LF only");
        if (l.ownFolder >= 0) {
            layoutPath(l, l.ownFolder, "", path);
            append(text, sizeof text, len, ", and ");
            append(text, sizeof text, len, l.ownWhat);
            append(text, sizeof text, len, " in ");
            append(text, sizeof text, len, path);
        }
        append(text, sizeof text, len, ")");
    }
}

namespace {

int placeIn(const Layout& layout, const LayoutFiles& files, int testNum, char (&fileName)[FILE_NAME_ROOM])
{
    // The rows' own formats, each of one number.
    std::snprintf(fileName, sizeof fileName, files.pattern, testNum + layout.firstNumber);
    return files.folder;
}

bool isNameIn(const Layout& layout, bool answers, int folderIndex, const char* name, std::size_t len)
{
    for (int test = 0; test <= numTests; ++test) {
        char fileName[FILE_NAME_ROOM];
        const int at = answers ? answerPlace(layout, test, fileName) : testPlace(layout, test, fileName);
        if (at != folderIndex) continue;
        if (std::strlen(fileName) == len && std::strncmp(name, fileName, len) == 0) return true;
    }
    return false;
}

}  // namespace

int testPlace(const Layout& layout, int testNum, char (&fileName)[FILE_NAME_ROOM])
{
    return placeIn(layout, testNum == 0 ? layout.sample : layout.tests, testNum, fileName);
}

int answerPlace(const Layout& layout, int testNum, char (&fileName)[FILE_NAME_ROOM])
{
    return placeIn(layout, testNum == 0 ? layout.sampleAnswer : layout.testAnswers, testNum, fileName);
}

void layoutPath(const Layout& layout, int folderIndex, const char* name, char (&path)[LAYOUT_PATH_ROOM])
{
    // The folders from the set's folder down, then the name.
    int chain[MAX_LAYOUT_FOLDERS];
    int depth = 0;
    for (int f = folderIndex; f >= 0; f = layout.folders[f].parent) chain[depth++] = f;
    std::size_t len = 0;
    path[0] = '\0';
    while (depth > 0) {
        append(path, sizeof path, len, layout.folders[chain[--depth]].name);
        append(path, sizeof path, len, "/");
    }
    append(path, sizeof path, len, name);
}

bool isTestNameIn(const Layout& layout, int folderIndex, const char* name, std::size_t len)
{
    return isNameIn(layout, false, folderIndex, name, len);
}

bool isAnswerNameIn(const Layout& layout, int folderIndex, const char* name, std::size_t len)
{
    return isNameIn(layout, true, folderIndex, name, len);
}

bool isOwnName(const Layout& layout, int folderIndex, const char* name, std::size_t len)
{
    return layout.ownFolder >= 0 && folderIndex == layout.ownFolder && std::strlen(layout.ownName) == len &&
           std::strncmp(name, layout.ownName, len) == 0;
}

bool holdsFiles(const Layout& layout, int folderIndex, bool answers)
{
    char fileName[FILE_NAME_ROOM];
    for (int test = 0; test <= numTests; ++test) {
        if (testPlace(layout, test, fileName) == folderIndex) return true;
        if (answers && answerPlace(layout, test, fileName) == folderIndex) return true;
    }
    return folderIndex >= 0 && folderIndex == layout.ownFolder;
}

Made putOwnFile(const Layout& layout, BlockSink sink)
{
    return sink(layout.ownBytes, layout.ownLen) ? Made::PUT : Made::REFUSED;
}
