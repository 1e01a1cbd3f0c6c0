// The file-system and signal calls that differ between POSIX and Windows.
#ifdef _WIN32
// For rand_s, which the runtime declares only when asked.
#define _CRT_RAND_S
#endif
#include "Platform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(__linux__) || defined(__APPLE__)
#include <sys/random.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif
#endif

namespace platform {

namespace {

void (*stopCleanup)() = nullptr;

// POSIX runs the handler on the main thread, so it cleans up and dies at once.
// Windows runs it on a thread of its own while the main thread may still hold
// the file open, which Windows cannot remove: the main thread finishes the job.
volatile std::sig_atomic_t pendingSignal = 0;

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

#ifndef _WIN32
// Async-signal-safe. The default action of a signal the process is still
// handling waits until the handler returns, and the kernel drops it
// altogether for the first process of a PID namespace (a container's entry
// point): so it is unblocked first, and the process ends with the shell's
// status for the signal if it is still there.
[[noreturn]] void dieNow(int sig)
{
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}

sigset_t heldMask;
#endif

extern "C" void onStopSignal(int sig)
{
#ifdef _WIN32
    // Returns into whatever the program was doing: errno stays as it was.
    const int savedErrno = errno;
    pendingSignal = sig;
    errno = savedErrno;
#else
    if (stopCleanup != nullptr) stopCleanup();
    dieNow(sig);
#endif
}

#ifdef _WIN32
// How long a file that another program holds (a virus scanner, an indexer,
// an editor) is waited for before the call is given up, as mature tools do.
const DWORD RETRY_MS = 2000;

int errnoOf(DWORD e)
{
    switch (e) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_INVALID_NAME:
            return EINVAL;
        default:
            return EIO;
    }
}

bool isHeldByOthers(DWORD e)
{
    return e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION;
}

// The runtime's own file calls take names in the ANSI code page; the wide
// calls get the same names so.
bool widen(const char* name, wchar_t (&wide)[PATH_ROOM], int& err)
{
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide, PATH_ROOM) != 0) return true;
    err = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EINVAL;
    return false;
}

bool isFolder(const wchar_t* name)
{
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Calls attempt until it succeeds, fails for another reason than a file
// held by another program, or RETRY_MS have passed; 0 or the errno.
template <typename Attempt>
int retryWhileHeld(Attempt attempt)
{
    for (DWORD waited = 0, delay = 1;;) {
        if (attempt()) return 0;
        const DWORD e = GetLastError();
        if (!isHeldByOthers(e) || waited >= RETRY_MS) return errnoOf(e);
        Sleep(delay);
        waited += delay;
        delay = delay * 2 < 250 ? delay * 2 : 250;
    }
}
#endif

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

void holdStopSignals()
{
#ifndef _WIN32
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : STOP_SIGNALS) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &heldMask);
#endif
}

void releaseStopSignals()
{
#ifndef _WIN32
    sigprocmask(SIG_SETMASK, &heldMask, nullptr);
#endif
}

int pendingStopSignal() { return pendingSignal; }

[[noreturn]] void dieBySignal(int sig)
{
#ifdef _WIN32
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    // Only where the signal was blocked or ignored before; die all the same.
    std::_Exit(128 + sig);
#else
    dieNow(sig);
#endif
}

std::FILE* createExclusive(const char* name, FileHold& hold, int& err)
{
    hold = NO_HOLD;
#ifdef _WIN32
    wchar_t wide[PATH_ROOM];
    if (!widen(name, wide, err)) return nullptr;
    // CREATE_NEW fails on any existing entry, a symbolic link included.
    const HANDLE h = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = errnoOf(GetLastError());
        return nullptr;
    }
    // A second handle marks the file in use after the stream is closed, until
    // it is renamed; it lets the rename through (delete sharing), but not
    // another run's look for leftovers, which asks for no sharing at all.
    const HANDLE marker =
        CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const int fd = marker == INVALID_HANDLE_VALUE
                       ? -1
                       : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    std::FILE* f = fd == -1 ? nullptr : _fdopen(fd, "wb");
    if (f == nullptr) {
        err = marker == INVALID_HANDLE_VALUE ? errnoOf(GetLastError()) : (errno != 0 ? errno : EIO);
        if (fd != -1) {
            _close(fd);
        } else {
            CloseHandle(h);
        }
        if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
        DeleteFileW(wide);
        return nullptr;
    }
    hold.h = static_cast<long long>(reinterpret_cast<intptr_t>(marker));
    return f;
#else
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        err = errno;
        return nullptr;
    }
    struct stat own = {}, now = {};
    // Locked for as long as this process lives, or until releaseHold: a
    // process that dies, however, lets go of it, and the lock is the same for
    // every process on this kernel, whatever its PID namespace.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) {
        // Another run is looking at it as a leftover this very moment; it may remove it.
        err = EAGAIN;
    } else if (fstat(fd, &own) != 0) {
        err = errno;
    } else if (lstat(name, &now) != 0 || now.st_dev != own.st_dev || now.st_ino != own.st_ino) {
        // Another run took it for a leftover and removed it before the lock.
        close(fd);
        err = EAGAIN;
        return nullptr;
    } else {
        const int holdFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        std::FILE* f = holdFd < 0 ? nullptr : fdopen(fd, "w");
        if (f != nullptr) {
            hold.h = holdFd;
            return f;
        }
        err = errno;
        if (holdFd >= 0) close(holdFd);
    }
    // Still this run's file: it was made here, and the name leads to it.
    if (fstat(fd, &own) == 0 && lstat(name, &now) == 0 && now.st_dev == own.st_dev &&
        now.st_ino == own.st_ino)
        unlink(name);
    close(fd);
    return nullptr;
#endif
}

void releaseHold(FileHold& hold)
{
    if (hold.h == NO_HOLD.h) return;
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(hold.h)));
#else
    close(static_cast<int>(hold.h));
#endif
    hold = NO_HOLD;
}

int removeFile(const char* name)
{
#ifdef _WIN32
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!widen(name, wide, err)) return err;
    return retryWhileHeld([&] { return DeleteFileW(wide) != 0; });
#else
    // unlink, not remove: it is async-signal-safe and never removes a folder.
    return unlink(name) == 0 ? 0 : errno;
#endif
}

int replaceFile(const char* from, const char* to)
{
#ifdef _WIN32
    wchar_t wideFrom[PATH_ROOM], wideTo[PATH_ROOM];
    int err = 0;
    if (!widen(from, wideFrom, err) || !widen(to, wideTo, err)) return err;
    // A folder in the way refuses as a held file does, but waiting will not help.
    if (isFolder(wideTo)) return EISDIR;
    return retryWhileHeld([&] { return MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING) != 0; });
#else
    return std::rename(from, to) == 0 ? 0 : errno;
#endif
}

int removeIfAbandoned(const char* name)
{
#ifdef _WIN32
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!widen(name, wide, err)) return 0;
    // With no sharing at all, the open succeeds only where nobody holds the
    // file; a run never opens its temporary file again, so it stays unheld.
    const HANDLE h = CreateFileW(wide, DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info;
    const bool plain =
        GetFileInformationByHandle(h, &info) != 0 &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        info.nNumberOfLinks == 1;
    CloseHandle(h);
    if (!plain) return 0;
    err = removeFile(name);
    return err == ENOENT ? 0 : err;
#else
    const int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    int err = 0;
    struct stat own = {}, now = {};
    // Only a plain file of this user's that no process holds, still under this name.
    if (fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && own.st_uid == geteuid() && own.st_nlink == 1 &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(name, &now) == 0 && now.st_dev == own.st_dev &&
        now.st_ino == own.st_ino) {
        // Removed while locked, so that a run that just made it finds it gone.
        if (unlink(name) != 0 && errno != ENOENT) err = errno;
    }
    close(fd);
    return err;
#endif
}

int forEachFile(const char* dir, void (*visit)(const char* name, void* context), void* context)
{
#ifdef _WIN32
    char pattern[PATH_ROOM];
    if (std::snprintf(pattern, sizeof pattern, "%s\\*", dir) >= static_cast<int>(sizeof pattern))
        return ENAMETOOLONG;
    _finddata_t entry;
    const intptr_t h = _findfirst(pattern, &entry);
    // Every folder lists "." and "..": nothing found means no such folder.
    if (h == -1) return errno;
    int err = 0;
    do {
        visit(entry.name, context);
        errno = 0;
    } while (_findnext(h, &entry) == 0);
    if (errno != ENOENT && errno != 0) err = errno;
    _findclose(h);
    return err;
#else
    DIR* d = opendir(dir);
    if (d == nullptr) return errno;
    int err = 0;
    for (;;) {
        errno = 0;
        const dirent* e = readdir(d);
        if (e == nullptr) {
            err = errno;
            break;
        }
        visit(e->d_name, context);
    }
    closedir(d);
    return err;
#endif
}

std::FILE* openRegularFile(const char* name, bool& notRegular, int& err)
{
    notRegular = false;
    err = 0;
#ifdef _WIN32
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr) {
        err = errno;
        return nullptr;
    }
    struct _stat info;
    if (_fstat(_fileno(f), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        notRegular = true;
        std::fclose(f);
        return nullptr;
    }
    return f;
#else
    // Non-blocking, so that a FIFO with no writer does not hang the open.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return nullptr;
    }
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        notRegular = true;
        close(fd);
        return nullptr;
    }
    std::FILE* f = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
    if (f == nullptr) {
        err = errno;
        close(fd);
    }
    return f;
#endif
}

bool writeAll(std::FILE* stream, const char* data, std::size_t len)
{
#ifdef _WIN32
    const int fd = _fileno(stream);
#else
    const int fd = fileno(stream);
#endif
    while (len > 0) {
#ifdef _WIN32
        // _write takes an unsigned count: at most 1 GiB a call.
        const unsigned int chunk = len < (1u << 30) ? static_cast<unsigned int>(len) : 1u << 30;
        const long long written = _write(fd, data, chunk);
#else
        const long long written = write(fd, data, len);
#endif
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        len -= static_cast<std::size_t>(written);
    }
    return true;
}

bool joinPath(char (&path)[PATH_ROOM], const char* dir, const char* name)
{
    const std::size_t dirLen = std::strlen(dir);
    const bool here = std::strcmp(dir, ".") == 0;
    const bool hasSeparator = dirLen > 0 && (dir[dirLen - 1] == '/'
#ifdef _WIN32
                                             || dir[dirLen - 1] == '\\'
#endif
                                             );
    const int len = here ? std::snprintf(path, sizeof path, "%s", name)
                         : std::snprintf(path, sizeof path, "%s%s%s", dir, hasSeparator ? "" : "/", name);
    return len >= 0 && len < static_cast<int>(sizeof path);
}

int makeFolder(const char* dir)
{
#ifdef _WIN32
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!widen(dir, wide, err)) return err;
    if (CreateDirectoryW(wide, nullptr)) return 0;
    const DWORD e = GetLastError();
    return e == ERROR_ALREADY_EXISTS && isFolder(wide) ? 0 : errnoOf(e);
#else
    if (mkdir(dir, 0777) == 0) return 0;
    const int err = errno;
    struct stat info = {};
    return err == EEXIST && stat(dir, &info) == 0 && S_ISDIR(info.st_mode) ? 0 : err;
#endif
}

void setBinaryMode(std::FILE* stream)
{
#ifdef _WIN32
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}

void reportBrokenPipes()
{
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

std::uint64_t uniqueBits()
{
    static std::uint64_t counter = 0;
    std::uint64_t x = 0;
#ifdef _WIN32
    unsigned int lo = 0, hi = 0;
    if (rand_s(&lo) == 0 && rand_s(&hi) == 0) x = (static_cast<std::uint64_t>(hi) << 32) | lo;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    x ^= static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40);
#else
#if defined(__linux__) || defined(__APPLE__)
    if (getentropy(&x, sizeof x) != 0) x = 0;
#endif
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    x ^= static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
         (static_cast<std::uint64_t>(getpid()) << 40);
#endif
    // splitmix64's finaliser, so that the counter and the clock touch every bit.
    x += ++counter * 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool adviseHugePages(void* start, std::size_t len)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A huge page is given only where the advice covers it whole.
    const std::size_t whole = (len + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    return madvise(start, whole, MADV_HUGEPAGE) == 0;
#else
    (void)start;
    (void)len;
    return false;
#endif
}

namespace {

// The level isa answers; -1 until it is first asked.
int isaLevel = -1;

Isa processorIsa()
{
#ifdef QUORVANDEL_X86_KERNELS
    // Each feature that the level's kernels are built with (Platform.h). The
    // runtime's answers include whether the system saves the registers.
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("popcnt") ||
        !__builtin_cpu_supports("bmi"))
        return Isa::PORTABLE;
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw") ||
        !__builtin_cpu_supports("avx512vl") || !__builtin_cpu_supports("avx512dq") ||
        !__builtin_cpu_supports("avx512cd"))
        return Isa::AVX2;
    return Isa::AVX512;
#else
    return Isa::PORTABLE;
#endif
}

}  // namespace

Isa isaAllowed(const char* setting, Isa best)
{
    if (setting == nullptr || *setting == '\0') return best;
    Isa cap = Isa::PORTABLE;
    if (std::strcmp(setting, "avx2") == 0) cap = Isa::AVX2;
    if (std::strcmp(setting, "avx512") == 0) cap = Isa::AVX512;
    return cap < best ? cap : best;
}

Isa isa()
{
    if (isaLevel < 0) isaLevel = static_cast<int>(isaAllowed(std::getenv("QUORVANDEL_ISA"), processorIsa()));
    return static_cast<Isa>(isaLevel);
}

}  // namespace platform
