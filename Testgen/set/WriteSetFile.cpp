#include "set/WriteSetFile.h"

#include <cerrno>
#include <cstddef>

#include "io/Report.h"

namespace {

// After the bytes went to r's temporary file: renamed into place if all
// were put, or else given up, failed with err (the errno of the put).
Outcome endReplace(Replacement& r, bool put, int err)
{
    if (put) return commitReplace(r);
    Outcome o = abandonReplace(r);
    o.err = err;
    return o;
}

}  // namespace

bool failSetFile(const SetFolders& set, const char* doing, int folderIndex, const char* name,
                 const Replacement& file, const Outcome& o)
{
    char path[platform::PATH_ROOM];
    setPath(set, folderIndex, name, path);
    if (o.replaced) {
        say("%s was replaced by another program during the run", path);
    } else if (o.changing) {
        say("%s was replaced more than %d times during the final check", path, MAX_NAME_CHANGES);
    } else {
        sayError(o.err, "cannot %s %s", doing, path);
    }
    if (o.removeErr != 0) {
        setPath(set, folderIndex, file.temp, path);
        sayError(o.removeErr, "cannot remove %s", path);
    }
    return false;
}

Outcome beginSetFile(const SetFolders& set, int folderIndex, const char* name, Replacement& file)
{
    return beginReplace(file, setFolder(set, folderIndex), name);
}

Made endSetFile(const SetFolders& set, int folderIndex, const char* name, Replacement& file, Made made,
                int err)
{
    Outcome o = endReplace(file, made == Made::PUT, err);
    if (made == Made::BROKEN_LIMIT) {
        // Replaced, never written through, whatever stood under the name.
        o = beginReplace(file, setFolder(set, folderIndex), name);
        if (done(o)) o = commitReplace(file);
    }
    if (!done(o)) failSetFile(set, "write", folderIndex, name, file, o);
    if (made != Made::PUT) return made;
    return done(o) ? Made::PUT : Made::REFUSED;
}

Made writeSetFile(const SetFolders& set, int folderIndex, const char* name, Replacement& file,
                  Producer produce)
{
    const Outcome o = beginSetFile(set, folderIndex, name, file);
    if (!done(o)) {
        failSetFile(set, "write", folderIndex, name, file, o);
        return Made::REFUSED;
    }
    auto write = [&file](const char* data, std::size_t len) { return writeToStream(file.stream, data, len); };
    errno = 0;
    const Made made = produce(write);
    return endSetFile(set, folderIndex, name, file, made, errno);
}

Made writeTestFile(const SetFolders& set, int testNum, Replacement& file, Producer produce)
{
    char fileName[FILE_NAME_ROOM];
    const int at = testPlace(*set.layout, testNum, fileName);
    return writeSetFile(set, at, fileName, file, produce);
}

bool writeOwnFile(const SetFolders& set, Replacement& own)
{
    const Layout& layout = *set.layout;
    auto bytes = [&layout](BlockSink sink) { return putOwnFile(layout, sink); };
    return writeSetFile(set, layout.ownFolder, layout.ownName, own, bytes) == Made::PUT;
}

void removeSetLeftovers(const SetFolders& set)
{
    const Layout& layout = *set.layout;
    for (int f = -1; f < layout.folderCount; ++f) {
        if (!holdsFiles(layout, f, set.answers)) continue;
        auto isTarget = [&](const char* name, std::size_t len) {
            return isTestNameIn(layout, f, name, len) || isOwnName(layout, f, name, len) ||
                   (set.answers && isAnswerNameIn(layout, f, name, len));
        };
        char path[platform::PATH_ROOM];
        setFolderPath(set, f, path);
        removeLeftovers(setFolder(set, f), path, isTarget);
    }
}
