// A Windows program that, during a run, replaces a test the run has
// finished by a file of the same size that holds other bytes, as another
// program writing the same name would: the run's last check must tell.
// Usage: ReplaceFinishedTest NAME SIZE LATER
//   In the current folder, prepares SIZE bytes of '7' and prints "ready";
//   waits (up to 20 s) for NAME to hold SIZE bytes, and puts the prepared
//   file in its place (MoveFileEx) while LATER, a test the run writes after
//   NAME, is not there yet; prints "replaced NAME". Exit 0; 1 if NAME did not
//   come or could not be replaced; 3 if LATER came first, which is too late
//   to prove anything.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char PREPARED[] = "replace-finished-test.sevens";

bool prepare(long long size)
{
    const HANDLE h =
        CreateFileA(PREPARED, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    static char sevens[1 << 16];
    std::memset(sevens, '7', sizeof sevens);
    bool ok = true;
    for (long long left = size; ok && left > 0;) {
        const DWORD chunk =
            left < static_cast<long long>(sizeof sevens) ? static_cast<DWORD>(left) : sizeof sevens;
        DWORD written = 0;
        ok = WriteFile(h, sevens, chunk, &written, nullptr) && written == chunk;
        left -= chunk;
    }
    return CloseHandle(h) && ok;
}

long long sizeOf(const char* name)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(name, GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) return 2;
    const long long size = std::atoll(argv[2]);
    if (!prepare(size)) {
        std::printf("cannot prepare %s: error %lu\n", PREPARED, GetLastError());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 20000) {
        if (sizeOf(argv[1]) == size) {
            // The run lets go of its file a moment after the rename; until
            // then Windows refuses to replace it.
            for (int tries = 0;; ++tries) {
                if (GetFileAttributesA(argv[3]) != INVALID_FILE_ATTRIBUTES) {
                    std::printf("%s came first\n", argv[3]);
                    return 3;
                }
                if (MoveFileExA(PREPARED, argv[1], MOVEFILE_REPLACE_EXISTING)) break;
                const DWORD e = GetLastError();
                if ((e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION) || tries == 2000) {
                    std::printf("cannot replace %s: error %lu\n", argv[1], e);
                    return 1;
                }
                Sleep(1);
            }
            std::printf("replaced %s\n", argv[1]);
            return 0;
        }
        Sleep(1);
    }
    std::printf("%s did not come\n", argv[1]);
    return 1;
}
