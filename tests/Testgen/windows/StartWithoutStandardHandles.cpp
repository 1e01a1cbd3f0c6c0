// Starts a program as a service or a GUI program would: with no standard
// handles at all. Closing descriptors in the shell that starts wine tests
// wine's console, not the program; this hands the program's runtime nothing.
// Usage: StartWithoutStandardHandles null|invalid PROGRAM [ARG...]
//   The standard handles are NULL, or INVALID_HANDLE_VALUE. Waits for the
//   program and exits with its exit code; 125 if it could not be started.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Quoted as the runtime's command-line parser reads it back.
bool appendQuoted(char* line, std::size_t room, const char* arg)
{
    std::size_t len = std::strlen(line);
    const auto put = [&](char c) {
        if (len + 1 >= room) return false;
        line[len++] = c;
        line[len] = '\0';
        return true;
    };
    if (len > 0 && !put(' ')) return false;
    if (!put('"')) return false;
    for (const char* p = arg;; ++p) {
        std::size_t slashes = 0;
        while (*p == '\\') {
            ++slashes;
            ++p;
        }
        // Backslashes double only before a quote, the closing one included.
        const std::size_t times = *p == '"' || *p == '\0' ? 2 * slashes : slashes;
        for (std::size_t i = 0; i < times; ++i) {
            if (!put('\\')) return false;
        }
        if (*p == '\0') break;
        if (*p == '"' && !put('\\')) return false;
        if (!put(*p)) return false;
    }
    return put('"');
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "null") != 0 && std::strcmp(argv[1], "invalid") != 0)) {
        std::fprintf(stderr, "usage: %s null|invalid PROGRAM [ARG...]\n", argv[0]);
        return 125;
    }
    static char line[32768];
    for (int i = 2; i < argc; ++i) {
        if (!appendQuoted(line, sizeof line, argv[i])) {
            std::fprintf(stderr, "command line too long\n");
            return 125;
        }
    }
    const HANDLE none = std::strcmp(argv[1], "null") == 0 ? nullptr : INVALID_HANDLE_VALUE;
    STARTUPINFOA start;
    std::memset(&start, 0, sizeof start);
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = none;
    start.hStdOutput = none;
    start.hStdError = none;
    PROCESS_INFORMATION process;
    // Nothing inherited, and no console: the program gets none of this one's.
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &start,
                        &process)) {
        std::fprintf(stderr, "cannot start %s: error %lu\n", argv[2], GetLastError());
        return 125;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 125;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
