// The file-system and signal calls that differ between POSIX and Windows.
#include "Platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

void (*stopCleanup)() = nullptr;

// POSIX runs the handler on the main thread, so it cleans up and dies at once.
// Windows runs it on a thread of its own while the main thread may still hold
// the file open, which Windows cannot remove: the main thread finishes the job.
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void onStopSignal(int sig)
{
#ifdef _WIN32
    pendingSignal = sig;
#else
    if (stopCleanup != nullptr) stopCleanup();
    // Blocked while the handler runs: delivered, with the default action, on return.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
#endif
}

const int STOP_SIGNALS[] = {
    SIGINT,
    SIGTERM,
#ifdef _WIN32
    SIGBREAK,
#else
    SIGHUP,
    SIGPIPE,
#endif
};

}  // namespace

void catchStopSignals(void (*cleanup)())
{
    stopCleanup = cleanup;
    for (const int sig : STOP_SIGNALS) {
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (std::signal(sig, onStopSignal) == SIG_IGN) std::signal(sig, SIG_IGN);
    }
#ifdef SIGXFSZ
    // A file-size limit then fails the write with EFBIG instead of killing the run unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

int pendingStopSignal() { return pendingSignal; }

[[noreturn]] void dieBySignal(int sig)
{
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    // Only where the signal was blocked or ignored before; die all the same.
    std::_Exit(128 + sig);
}

int removeFile(const char* name)
{
#ifdef _WIN32
    return _unlink(name) == 0 ? 0 : errno;
#else
    // unlink, not remove: it is async-signal-safe and never removes a folder.
    return unlink(name) == 0 ? 0 : errno;
#endif
}

int replaceFile(const char* from, const char* to)
{
#ifdef _WIN32
    // The runtime's rename does not replace an existing file.
    if (_unlink(to) != 0 && errno != ENOENT) return errno;
#endif
    return std::rename(from, to) == 0 ? 0 : errno;
}

long processId()
{
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

bool processAlive(long pid)
{
#ifdef _WIN32
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
#else
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

int forEachFile(const char* dir, void (*visit)(const char* name, void* context), void* context)
{
#ifdef _WIN32
    char pattern[MAX_PATH];
    if (std::snprintf(pattern, sizeof pattern, "%s\\*", dir) >= static_cast<int>(sizeof pattern))
        return ENAMETOOLONG;
    _finddata_t entry;
    const intptr_t h = _findfirst(pattern, &entry);
    // Every folder lists "." and "..": nothing found means no such folder.
    if (h == -1) return errno;
    do {
        visit(entry.name, context);
    } while (_findnext(h, &entry) == 0);
    _findclose(h);
    return 0;
#else
    DIR* d = opendir(dir);
    if (d == nullptr) return errno;
    for (const dirent* e; (e = readdir(d)) != nullptr;) visit(e->d_name, context);
    closedir(d);
    return 0;
#endif
}

}  // namespace platform
