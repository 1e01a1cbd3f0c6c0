#include "set/FinalCheck.h"

#include "PlanSize.h"
#include "set/CompareFile.h"
#include "set/WriteSetFile.h"

namespace {

// One at a time; its block is too large for the stack.
Comparison comparison;

// Success means that every name leads to a complete file of the set, and
// that each still did at the last look, which is quick: where a name led
// to another file whose bytes had to be compared, all are looked at once
// more after that, until a look finds nothing new.
bool namesHold(const SetFolders& set, Replacement* written, Replacement* own, TestMaker remake)
{
    const Layout& layout = *set.layout;
    const int end = own != nullptr ? numTests + 1 : numTests;
    // Ends, as each comparison is of a file new to its name, and each name
    // takes so many.
    for (bool compared = true; compared;) {
        compared = false;
        for (int test = 0; test <= end; ++test) {
            const bool isOwn = test > numTests;
            Replacement& file = isOwn ? *own : written[test];
            auto bytes = [&](BlockSink sink) {
                return isOwn ? putOwnFile(layout, sink) : remake(test, sink);
            };
            auto sameBytes = [&](std::FILE* f) { return fileHolds(comparison, f, bytes); };
            bool read = false;
            const Outcome o = checkReplaced(file, sameBytes, read);
            compared = compared || read;
            if (!done(o)) {
                char fileName[FILE_NAME_ROOM];
                const int at = isOwn ? layout.ownFolder : testPlace(layout, test, fileName);
                return failSetFile(set, "check", at, file.target, file, o);
            }
        }
    }
    return true;
}

}  // namespace

bool finalCheck(const SetFolders& set, Replacement* written, Replacement* own, TestMaker remake)
{
    return namesHold(set, written, own, remake) &&
           (own == nullptr || !set.layout->ownsFolder || holdsOnlyOwn(set)) && foldersStand(set);
}
