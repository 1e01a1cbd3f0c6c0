// Where a set's files go for a judge: each layout one row of data, the
// folders it makes in the set's folder, the names it gives the tests there,
// its line ends and, where the judge needs one, a file of its own (Kattis:
// the validator's source). Everything else (the command line, the help, the
// run, --verify, --list, the documents the build configures) takes them
// from the rows.
#ifndef QUORVANDEL_LAYOUT_H
#define QUORVANDEL_LAYOUT_H

#include <cstddef>

#include "base/BlockSink.h"

constexpr int MAX_LAYOUT_FOLDERS = 5;
// Room for a path from the set's folder to any entry of a layout's folder.
constexpr int LAYOUT_PATH_ROOM = 512;
// Room for a file's name in its folder.
constexpr int FILE_NAME_ROOM = 32;
// Room for the judges' layouts' names in a list.
constexpr int LAYOUT_NAMES_ROOM = 128;

// A folder of a layout: its name in its parent, the parent's index among
// the layout's folders (-1: the set's folder), always an earlier one, and
// whether it holds answers alone (made only where answers are written).
struct LayoutFolder {
    const char* name;
    int parent;
    bool answers;
};

// Where files of one kind go: the index of their folder (-1: the set's
// folder), and their names, a printf format of the file's number.
struct LayoutFiles {
    int folder;
    const char* pattern;
};

struct Layout {
    // As --layout names it, and another name it answers to (or nullptr).
    const char* name;
    const char* otherName;
    LayoutFolder folders[MAX_LAYOUT_FOLDERS];
    int folderCount;
    // Test 0, the statement's example, and the others; test t is numbered
    // t + firstNumber.
    LayoutFiles sample;
    LayoutFiles tests;
    int firstNumber;
    // Where each test's answer goes, numbered as the tests.
    LayoutFiles sampleAnswer;
    LayoutFiles testAnswers;
    // Whose files are all LF, whatever the platform's text files end in.
    bool lfOnly;
    // The folder that holds the layout's own file (-1: none), whether the
    // layout owns that folder (it holds the file and nothing else, or else
    // others' files are left alone there), that file's name and bytes, and
    // what it is, for the help.
    int ownFolder;
    bool ownsFolder;
    const char* ownName;
    const char* ownBytes;
    std::size_t ownLen;
    const char* ownWhat;
};

// A run's own: every test in the set's folder, as Quorvandel.NN.in.
extern const Layout PLAIN_LAYOUT;
// The judges' layouts, which --layout names.
extern const Layout JUDGE_LAYOUTS[];
extern const int JUDGE_LAYOUT_COUNT;

// How a run and --verify say an entry (its path, then the own file's name)
// in the folder that a layout owns that is not that file.
constexpr char NOT_OWN_FILE[] = "%s: not the layout's; its folder holds %s alone";

// The judge's layout of that name (or other name); nullptr for any other.
const Layout* layoutNamed(const char* name);
// The judges' layouts' names, as a usage error lists them: "a, b or c".
void layoutNames(char (&names)[LAYOUT_NAMES_ROOM]);
// The judges' layouts for the help: each name with the paths of its first
// tests, its line-end rule and its own file: "a (x/00.in...) or b (...)".
void describeLayouts(char (&text)[4 * LAYOUT_PATH_ROOM]);

// Where test testNum's file goes: the index of its folder (-1: the set's
// folder), with its name there in fileName.
int testPlace(const Layout& layout, int testNum, char (&fileName)[FILE_NAME_ROOM]);
// The path of name in the layout's folder folderIndex (-1: the set's
// folder), from the set's folder, as messages name it: "data/secret/01.in".
void layoutPath(const Layout& layout, int folderIndex, const char* name, char (&path)[LAYOUT_PATH_ROOM]);
// Where test testNum's answer goes, as testPlace.
int answerPlace(const Layout& layout, int testNum, char (&fileName)[FILE_NAME_ROOM]);
// Whether name, in the layout's folder folderIndex, is one of its tests'.
bool isTestNameIn(const Layout& layout, int folderIndex, const char* name, std::size_t len);
// Whether name is the layout's own file's, in its folder folderIndex.
bool isOwnName(const Layout& layout, int folderIndex, const char* name, std::size_t len);
// Hands the layout's own file's bytes to sink.
Made putOwnFile(const Layout& layout, BlockSink sink);
// Whether name, in the layout's folder folderIndex, is one of its answers'.
bool isAnswerNameIn(const Layout& layout, int folderIndex, const char* name, std::size_t len);
// Whether a file of the layout's goes into its folder folderIndex (answers
// too, with answers).
bool holdsFiles(const Layout& layout, int folderIndex, bool answers);

#endif
