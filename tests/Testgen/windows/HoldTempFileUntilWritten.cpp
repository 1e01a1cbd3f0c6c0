// A Windows program that opens a file while another writes it and holds it,
// as virus scanners and indexers do with a file that grows: without delete
// sharing, until the last byte is in and a moment after, so that a rename
// right after the last write meets the hold.
// Usage: HoldTempFileUntilWritten PATTERN SIZE MS
//   Waits (up to 20 s) for a file matching PATTERN (a FindFirstFile pattern,
//   e.g. Quorvandel.20.in.*.tmp), opens it, prints "held NAME", holds it
//   until it has SIZE bytes and then for MS milliseconds, and closes it.
//   Exit 0, or 1 if no file appeared or it never reached SIZE.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const long long size = std::atoll(argv[2]);
    const DWORD ms = static_cast<DWORD>(std::atoi(argv[3]));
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
                LARGE_INTEGER now;
                while (GetFileSizeEx(h, &now) && now.QuadPart < size && GetTickCount() - start < 20000)
                    Sleep(1);
                const bool written = now.QuadPart >= size;
                Sleep(ms);
                CloseHandle(h);
                return written ? 0 : 1;
            }
        }
        // Only yields: a temporary file lives a few milliseconds.
        Sleep(0);
    }
    return 1;
}
