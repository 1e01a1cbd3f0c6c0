#include "set/FinalCheck.h"

#include "PlanSize.h"
#include "set/CompareFile.h"
#include "set/WriteSetFile.h"

namespace {

// One at a time; its block is too large for the stack.
Comparison comparison;

}  // namespace

// Success means that every name leads to a complete file of the set, and
// that each still did at the last look, which is quick: where a name led
// to another file whose bytes had to be compared, all are looked at once
// more after that, until a look finds nothing new.
bool namesStand(const SetFolders& set, int count, FunctionRef<Replacement&(int i)> file,
                FunctionRef<int(int i, std::FILE* theirs)> sameBytes, FunctionRef<int(int i)> folderOf)
{
    // Ends, as each comparison is of a file new to its name, and each name
    // takes so many.
    for (bool compared = true; compared;) {
        compared = false;
        for (int i = 0; i < count; ++i) {
            Replacement& r = file(i);
            auto same = [&](std::FILE* theirs) { return sameBytes(i, theirs); };
            bool read = false;
            const Outcome o = checkReplaced(r, same, read);
            compared = compared || read;
            if (!done(o)) return failSetFile(set, "check", folderOf(i), r.target, r, o);
        }
    }
    return true;
}

bool finalCheck(const SetFolders& set, Replacement* written, Replacement* own, TestMaker remake)
{
    const Layout& layout = *set.layout;
    // The tests, then the layout's own file.
    auto file = [&](int i) -> Replacement& { return i > numTests ? *own : written[i]; };
    auto sameBytes = [&](int i, std::FILE* theirs) {
        auto bytes = [&](BlockSink sink) {
            return i > numTests ? putOwnFile(layout, sink) : remake(i, sink);
        };
        return fileHolds(comparison, theirs, bytes);
    };
    auto folderOf = [&](int i) {
        char fileName[FILE_NAME_ROOM];
        return i > numTests ? layout.ownFolder : testPlace(layout, i, fileName);
    };
    const int count = numTests + 1 + (own != nullptr ? 1 : 0);
    return namesStand(set, count, file, sameBytes, folderOf) &&
           (own == nullptr || !layout.ownsFolder || holdsOnlyOwn(set)) && foldersStand(set);
}
