// A Windows program that, during a run, tries to take the run's folder
// away: renaming it, then removing it. The run holds it open without delete
// sharing, so that the paths it works under keep leading to it: both must
// be refused as a folder in use is, not for any other reason (a removal of
// a folder with files in it fails anyway, but only after that).
// Usage: RenameOrRemoveFolder DIR NAME LATER
//   Prints "ready"; waits (up to 20 s) for DIR\NAME, a file of the run's,
//   then, while DIR\LATER, a file the run makes later, is not there yet,
//   tries both and prints what each got. Exit 0 if both were refused as in
//   use; 1 if either went through or failed otherwise, or NAME did not come;
//   3 if LATER came first, which is too late to prove anything.
#include <windows.h>

#include <cstdio>

namespace {

bool refusedInUse(const char* what, BOOL done)
{
    const DWORD e = done ? 0 : GetLastError();
    const bool inUse = e == ERROR_SHARING_VIOLATION || e == ERROR_ACCESS_DENIED;
    std::printf("%s: %s (error %lu)\n", what, done ? "done" : inUse ? "refused" : "failed", e);
    return inUse;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    char file[MAX_PATH], later[MAX_PATH], moved[MAX_PATH];
    if (std::snprintf(file, sizeof file, "%s\\%s", argv[1], argv[2]) >= static_cast<int>(sizeof file) ||
        std::snprintf(later, sizeof later, "%s\\%s", argv[1], argv[3]) >= static_cast<int>(sizeof later) ||
        std::snprintf(moved, sizeof moved, "%s.moved", argv[1]) >= static_cast<int>(sizeof moved))
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start > 20000) {
            std::printf("%s did not come\n", file);
            return 1;
        }
        Sleep(1);
    }
    if (GetFileAttributesA(later) != INVALID_FILE_ATTRIBUTES) {
        std::printf("%s came first\n", later);
        return 3;
    }
    const bool renameRefused = refusedInUse("rename", MoveFileExA(argv[1], moved, 0));
    const bool removeRefused = refusedInUse("remove", RemoveDirectoryA(argv[1]));
    return renameRefused && removeRefused ? 0 : 1;
}
