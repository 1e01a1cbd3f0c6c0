// Copies every file of folder FROM into folder TO with CopyFileA, the way a
// Windows user's copy does: the floor for writing the set under Windows.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy-set FROM TO\n");
        return 2;
    }
    const std::string from = argv[1], to = argv[2];
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((from + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 1;
    int status = 0;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::string name = entry.cFileName;
        if (!CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE)) status = 1;
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return status;
}
