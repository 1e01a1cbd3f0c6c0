// Where a set's files go for a judge: the folders a layout makes in the
// set's folder and the names it gives the tests there, and, where the
// judge needs one, a file of its own (Kattis: the validator's source).
#ifndef QUORVANDEL_LAYOUT_H
#define QUORVANDEL_LAYOUT_H

#include <cstddef>

// PLAIN is a run's own: every test in the set's folder, under testFileName.
enum class Layout { PLAIN, KATTIS, POLYGON, CMS };

constexpr int MAX_LAYOUT_FOLDERS = 5;
// Room for a path from the set's folder to any entry of a layout's folder.
constexpr int LAYOUT_PATH_ROOM = 512;

// A folder of a layout: its name in its parent, and the parent's index
// among the layout's folders (-1: the set's folder), always an earlier one.
struct LayoutFolder {
    const char* name;
    int parent;
};

struct LayoutShape {
    const char* name;
    LayoutFolder folders[MAX_LAYOUT_FOLDERS];
    int folderCount;
    // Whose files are all LF, whatever the platform's text files end in.
    bool lfOnly;
    // The folder that holds the layout's own file and nothing else (-1:
    // none), and that file's name and bytes.
    int ownFolder;
    const char* ownName;
    const char* ownBytes;
    std::size_t ownLen;
};

// How a run and --verify say an entry (its path, then the own file's name)
// in the folder that a layout owns that is not that file.
constexpr char NOT_OWN_FILE[] = "%s: not the layout's; its folder holds %s alone";

const LayoutShape& layoutShape(Layout layout);
// The layout a command line names ("kattis", "polygon", "cms"); false for
// any other name.
bool layoutNamed(const char* name, Layout& layout);

// Where test testNum's file goes: the index of its folder (-1: the set's
// folder), with its name there in fileName.
int testPlace(Layout layout, int testNum, char (&fileName)[32]);
// The path of name in the layout's folder folderIndex (-1: the set's
// folder), from the set's folder, as messages name it: "data/secret/01.in".
void layoutPath(Layout layout, int folderIndex, const char* name, char (&path)[LAYOUT_PATH_ROOM]);
// Whether name, in the layout's folder folderIndex, is one of its tests'.
bool isTestNameIn(Layout layout, int folderIndex, const char* name, std::size_t len);

#endif
