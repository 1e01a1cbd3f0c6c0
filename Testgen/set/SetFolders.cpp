#include "set/SetFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "io/Report.h"
#include "io/SafeReplace.h"

namespace {

// Opens the set's folder: a run makes it if missing, and opens it once, not
// following anything put in the place of the folder it made; the current
// folder is only opened.
SetOpened openSetFolder(SetFolders& set, const char* dir, bool make)
{
    if (!make) {
        int err = platform::openFolder(dir, set.folder);
        set.setOpen = err == 0;
        auto ignore = [](const char*) {};
        if (err == 0) err = platform::forEachFile(set.folder, ignore);
        return {err, -1, true};
    }
    const platform::FolderMade made = std::strcmp(dir, ".") == 0 ? platform::FolderMade{EEXIST, false, false}
                                                                 : platform::makeFolder(dir, set.folder);
    int err = made.err;
    const bool found = made.made || err == EEXIST;
    if (err == EEXIST) err = platform::openFolder(dir, set.folder);
    set.setOpen = err == 0;
    return {err, -1, found};
}

}  // namespace

SetOpened openSet(SetFolders& set, const char* dir, const Layout& layout, LineEnd ends, bool make,
                  bool answers, FunctionRef<bool(int folderIndex)> opened)
{
    set.layout = &layout;
    set.folderName = dir;
    set.ends = ends;
    set.answers = answers;
    set.tried = 0;
    SetOpened o = openSetFolder(set, dir, make);
    if (o.err != 0) return o;
    for (int f = 0; f < layout.folderCount; ++f) {
        set.there[f] = set.notFolder[f] = false;
        set.tried = f + 1;
        const int parent = layout.folders[f].parent;
        if (parent >= 0 && !set.there[parent]) continue;
        if (layout.folders[f].answers && !answers) continue;
        const platform::FolderMade found =
            platform::enterFolder(setFolder(set, parent), layout.folders[f].name, set.folders[f], make);
        if (!make && found.err == ENOENT) continue;
        if (!make && (found.err == ELOOP || found.err == ENOTDIR)) {
            set.notFolder[f] = true;
            continue;
        }
        if (found.err != 0) return {found.err, f, found.made || found.found};
        set.there[f] = true;
        if (!opened(f)) return {0, f, true};
    }
    return {0, -1, true};
}

void closeSet(SetFolders& set)
{
    for (int f = 0; f < set.tried; ++f) {
        if (set.there[f]) platform::closeFolder(set.folders[f]);
    }
    set.tried = 0;
    if (set.setOpen) platform::closeFolder(set.folder);
    set.setOpen = false;
}

const platform::Folder& setFolder(const SetFolders& set, int folderIndex)
{
    return folderIndex < 0 ? set.folder : set.folders[folderIndex];
}

void setPath(const SetFolders& set, int folderIndex, const char* name, char (&path)[platform::PATH_ROOM])
{
    char inSet[LAYOUT_PATH_ROOM];
    layoutPath(*set.layout, folderIndex, name, inSet);
    joinPath(path, set.folderName, inSet);
}

void setFolderPath(const SetFolders& set, int folderIndex, char (&path)[platform::PATH_ROOM])
{
    if (folderIndex < 0) {
        std::snprintf(path, sizeof path, "%s", set.folderName);
        return;
    }
    const LayoutFolder& f = set.layout->folders[folderIndex];
    setPath(set, f.parent, f.name, path);
}

int listOwnFolder(const SetFolders& set, bool tempsOwn, FunctionRef<void(const char* name, int err)> foreign)
{
    const Layout& layout = *set.layout;
    const int own = layout.ownFolder;
    auto look = [&](const char* name) {
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
        if (isOwnName(layout, own, name, std::strlen(name))) return;
        const std::size_t target = tempTarget(name);
        if (tempsOwn && target > 0 && isOwnName(layout, own, name, target)) {
            const platform::Found found = platform::findEntry(set.folders[own], name);
            // Gone since the listing: renamed into place, or removed.
            if (found.err == 0 && (!found.there || found.ownPlain)) return;
            if (found.err != 0) {
                foreign(name, found.err);
                return;
            }
        }
        foreign(name, 0);
    };
    return platform::forEachFile(set.folders[own], look);
}

bool holdsOnlyOwn(const SetFolders& set)
{
    const Layout& layout = *set.layout;
    bool only = true;
    auto foreign = [&](const char* name, int err) {
        char path[platform::PATH_ROOM];
        setPath(set, layout.ownFolder, name, path);
        if (err != 0) {
            sayError(err, "cannot check %s", path);
        } else {
            say(NOT_OWN_FILE, path, layout.ownName);
        }
        only = false;
    };
    const int err = listOwnFolder(set, true, foreign);
    if (err != 0) {
        char path[platform::PATH_ROOM];
        setFolderPath(set, layout.ownFolder, path);
        sayError(err, "cannot read %s", path);
        return false;
    }
    return only;
}

bool foldersStand(const SetFolders& set)
{
    const Layout& layout = *set.layout;
    for (int f = layout.folderCount - 1; f >= -1; --f) {
        // The current folder has no name to check, and a folder not opened
        // (answers' where none are written) holds nothing of the run's.
        if (f < 0 && std::strcmp(set.folderName, ".") == 0) continue;
        if (f >= 0 && !set.there[f]) continue;
        const platform::Found now =
            f < 0 ? platform::findPath(set.folderName)
                  : platform::findEntry(setFolder(set, layout.folders[f].parent), layout.folders[f].name);
        if (now.err == 0 && now.there && platform::sameId(now.id, setFolder(set, f).id)) continue;
        char path[platform::PATH_ROOM];
        setFolderPath(set, f, path);
        if (now.err != 0) {
            sayError(now.err, "cannot check %s", path);
        } else {
            say("%s was moved or replaced by another program during the run", path);
        }
        return false;
    }
    return true;
}
