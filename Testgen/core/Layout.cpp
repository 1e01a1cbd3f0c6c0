#include "core/Layout.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ValidatorSource.h"
#include "core/Store.h"

namespace {

const LayoutShape SHAPES[] = {
    {"plain", {}, 0, false, -1, nullptr, nullptr, 0},
    // The problem package's own names; what else it needs is the setter's.
    {"kattis",
     {{"input_validators", -1}, {"quorvandel", 0}, {"data", -1}, {"sample", 2}, {"secret", 2}},
     5,
     true,
     1,
     VALIDATOR_SOURCE_NAME,
     VALIDATOR_SOURCE,
     sizeof VALIDATOR_SOURCE - 1},
    {"polygon", {{"tests", -1}}, 1, false, -1, nullptr, nullptr, 0},
    {"cms", {{"input", -1}}, 1, false, -1, nullptr, nullptr, 0},
};

}  // namespace

const LayoutShape& layoutShape(Layout layout) { return SHAPES[static_cast<int>(layout)]; }

bool layoutNamed(const char* name, Layout& layout)
{
    for (const Layout l : {Layout::KATTIS, Layout::POLYGON, Layout::CMS}) {
        if (std::strcmp(name, layoutShape(l).name) == 0) {
            layout = l;
            return true;
        }
    }
    return false;
}

int testPlace(Layout layout, int testNum, char (&fileName)[32])
{
    switch (layout) {
        case Layout::PLAIN:
            testFileName(testNum, fileName);
            return -1;
        case Layout::KATTIS:
            // The sample is the statement's example.
            std::snprintf(fileName, sizeof fileName, "%02d.in", testNum);
            return testNum == 0 ? 3 : 4;
        case Layout::POLYGON:
            // Polygon counts its tests from 1.
            std::snprintf(fileName, sizeof fileName, "%02d", testNum + 1);
            return 0;
        case Layout::CMS:
            std::snprintf(fileName, sizeof fileName, "input%d.txt", testNum);
            return 0;
    }
    return -1;
}

void layoutPath(Layout layout, int folderIndex, const char* name, char (&path)[LAYOUT_PATH_ROOM])
{
    const LayoutShape& shape = layoutShape(layout);
    // The folders from the set's folder down, then the name.
    int chain[MAX_LAYOUT_FOLDERS];
    int depth = 0;
    for (int f = folderIndex; f >= 0; f = shape.folders[f].parent) chain[depth++] = f;
    std::size_t len = 0;
    path[0] = '\0';
    while (depth > 0 && len < sizeof path) {
        const int wrote =
            std::snprintf(path + len, sizeof path - len, "%s/", shape.folders[chain[--depth]].name);
        len += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
    }
    if (len < sizeof path) std::snprintf(path + len, sizeof path - len, "%s", name);
}

bool isTestNameIn(Layout layout, int folderIndex, const char* name, std::size_t len)
{
    for (int test = 0; test <= numTests; ++test) {
        char fileName[32];
        if (testPlace(layout, test, fileName) != folderIndex) continue;
        if (std::strlen(fileName) == len && std::strncmp(name, fileName, len) == 0) return true;
    }
    return false;
}
