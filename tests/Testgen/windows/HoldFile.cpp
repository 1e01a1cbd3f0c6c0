// A Windows program that holds a file open, as virus scanners, indexers and
// editors do: without delete sharing, so that the file can be neither
// renamed, replaced nor removed meanwhile; a file that another writes, as
// they do with a file that grows, until its last byte is in.
// Usage: HoldFile PATTERN MS [SIZE]
//   Waits (up to 20 s) for a file matching PATTERN (a FindFirstFile pattern,
//   e.g. Quorvandel.20.in.*.tmp), opens it, prints "held NAME", holds it
//   (with SIZE, until it has SIZE bytes and then) for MS milliseconds and
//   closes it. Exit 0, or 1 if no file appeared or it never reached SIZE.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) return 2;
    const DWORD ms = static_cast<DWORD>(std::atoi(argv[2]));
    const long long size = argc == 4 ? std::atoll(argv[3]) : 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 20000) {
        WIN32_FIND_DATAA found;
        const HANDLE find = FindFirstFileA(argv[1], &found);
        if (find != INVALID_HANDLE_VALUE) {
            FindClose(find);
            const HANDLE h = CreateFileA(found.cFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                std::printf("held %s\n", found.cFileName);
                std::fflush(stdout);
                LARGE_INTEGER now = {};
                while (GetFileSizeEx(h, &now) && now.QuadPart < size && GetTickCount() - start < 20000) Sleep(1);
                Sleep(ms);
                CloseHandle(h);
                return now.QuadPart >= size ? 0 : 1;
            }
        }
        // Only yields: a temporary file lives a few milliseconds.
        Sleep(0);
    }
    return 1;
}
