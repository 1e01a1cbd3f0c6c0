// The platform layer's file-system and signal calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/Mix.h"
#include "platform/Platform.h"
#include "platform/WriteLoop.h"
#if defined(__linux__) || defined(__APPLE__)
#include <sys/random.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#include <sys/prctl.h>
#endif

namespace platform {

namespace {

void (*stopCleanup)() = nullptr;

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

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

// The process groups of the children running, for a stop signal to end.
volatile std::sig_atomic_t childGroups[MAX_CHILDREN];

extern "C" void onStopSignal(int sig)
{
    for (const volatile std::sig_atomic_t& group : childGroups) {
        if (group > 0) kill(-static_cast<pid_t>(group), SIGKILL);
    }
    if (stopCleanup != nullptr) stopCleanup();
    dieNow(sig);
}

int fdOf(const Folder& folder) { return static_cast<int>(folder.h); }
int fdOf(const FileHold& hold) { return static_cast<int>(hold.h); }

FileId idOf(const struct stat& info)
{
    return {static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

// What a run's own files are: nobody else's, and no other name for them.
bool isOwnPlain(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1;
}

// The folder's settings, read when it is opened.
void settle(Folder& folder, int fd, const struct stat& info)
{
    folder.h = fd;
    folder.id = idOf(info);
    // Writable by nobody else: nobody else can have taken a name there.
    folder.mine = info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    const mode_t mask = umask(0);
    umask(mask);
    folder.fileMode = 0666 & ~mask;
}

// Makes folder name in the folder open as up (or with make false, does not),
// or with takeFound takes the one there, and opens it there without following what stands under the
// name; one it made must be this user's.
FolderMade makeIn(int up, const char* name, bool make, bool takeFound, Folder& folder)
{
    int err = !make ? EEXIST : mkdirat(up, name, 0777) == 0 ? 0 : errno;
    const bool made = err == 0;
    const bool found = err == EEXIST && takeFound;
    if (found) err = 0;
    const int fd =
        err == 0 ? openat(up, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (err == 0 && fd < 0) err = errno;
    // Where O_DIRECTORY says it first, a symbolic link is still one.
    struct stat info = {};
    if (err == ENOTDIR && fstatat(up, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        err = ELOOP;
    if (err != 0) return {err, made, found};
    if (fstat(fd, &info) != 0) {
        err = errno;
    } else if (made && info.st_uid != geteuid()) {
        // Another user's folder, put in its place: not the one made here.
        err = EPERM;
    }
    if (err != 0) {
        close(fd);
        return {err, made, found};
    }
    settle(folder, fd, info);
    return {0, made, found};
}

// The descriptor fd, opened for reading, as a stream, if it is the regular
// file seen; other if it is anything else.
Opened readOpened(int fd, const struct stat& seen)
{
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !sameId(idOf(info), idOf(seen))) {
        close(fd);
        return {nullptr, {0, 0}, 0, true};
    }
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        const int err = errno;
        close(fd);
        return {nullptr, {0, 0}, err, false};
    }
    return {f, idOf(info), 0, false};
}

// A file found with no link left was renamed over, or removed, as it was
// looked at: its name is looked up again, at most so many times (each time,
// another program renamed a file over it meanwhile).
const int RELOOKS = 64;

// Where locks do not work at all (some network file systems), a file
// cannot be held: it is then never taken for a leftover either.
bool locksUnsupported(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL; }

}  // namespace

void catchStopSignals(void (*cleanup)())
{
    stopCleanup = cleanup;
    for (const int sig : STOP_SIGNALS) {
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (std::signal(sig, onStopSignal) == SIG_IGN) std::signal(sig, SIG_IGN);
    }
    // A file-size limit then fails the write with EFBIG instead of killing the run unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
}

void holdStopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : STOP_SIGNALS) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &heldMask);
}

void releaseStopSignals() { sigprocmask(SIG_SETMASK, &heldMask, nullptr); }

int pendingStopSignal() { return 0; }

[[noreturn]] void dieBySignal(int sig) { dieNow(sig); }

const char NULL_DEVICE[] = "/dev/null";

bool standardErrorOpen() { return fcntl(2, F_GETFD) >= 0; }

int guardStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor, which is fd, as those below it are open.
        const int opened = open(NULL_DEVICE, (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
        if (opened < 0) return errno;
        if (opened != fd) {
            close(opened);
            return EBADF;
        }
    }
    return 0;
}

int openFolder(const char* dir, Folder& folder)
{
    folder.h = -1;
    folder.mine = false;
    folder.fileMode = 0;
    // Non-blocking, so that a FIFO under the name fails at once as not a folder.
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info = {};
    if (fstat(fd, &info) != 0) {
        const int err = errno;
        close(fd);
        return err;
    }
    settle(folder, fd, info);
    return 0;
}

void closeFolder(Folder& folder)
{
    if (folder.h >= 0) close(fdOf(folder));
    folder.h = -1;
}

FolderMade makeFolder(const char* dir, Folder& folder)
{
    folder.h = -1;
    folder.mine = false;
    folder.fileMode = 0;
    // The last part of the path, without the slashes after it: a trailing
    // slash would follow a symbolic link put in the folder's place.
    std::size_t end = std::strlen(dir);
    while (end > 1 && dir[end - 1] == '/') --end;
    std::size_t start = end;
    while (start > 0 && dir[start - 1] != '/') --start;
    char parent[PATH_ROOM], name[NAME_ROOM];
    if (start >= sizeof parent || end - start >= sizeof name) return {ENAMETOOLONG, false, false};
    if (start == 0) {
        std::memcpy(parent, ".", 2);
    } else {
        std::memcpy(parent, dir, start);
        parent[start] = '\0';
    }
    std::memcpy(name, dir + start, end - start);
    name[end - start] = '\0';
    // The root, or a path that ends in "." or "..": there already.
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return {EEXIST, false, false};
        // Only searched, as mkdir searches it: a parent that may not be read
        // (a drop box, wx only) still takes the folder.
#if defined(O_PATH)
    const int up = open(parent, O_PATH | O_DIRECTORY | O_CLOEXEC);
#elif defined(O_SEARCH)
    const int up = open(parent, O_SEARCH | O_DIRECTORY | O_CLOEXEC);
#else
    const int up = open(parent, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
#endif
    if (up < 0) return {errno, false, false};
    const FolderMade result = makeIn(up, name, true, false, folder);
    close(up);
    return result;
}

FolderMade enterFolder(const Folder& parent, const char* name, Folder& folder, bool make)
{
    folder.h = -1;
    folder.mine = false;
    folder.fileMode = 0;
    return makeIn(fdOf(parent), name, make, true, folder);
}

Created createExclusive(const Folder& folder, const char* name)
{
    Created c = {nullptr, NO_HOLD, 0, 0};
    // Owner-only until complete, so that nobody else can open it, and so
    // lock it; readable, so that what it holds can be compared later.
    const int fd = openat(fdOf(folder), name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        c.err = errno;
        return c;
    }
    // Locked for as long as this process lives, or until releaseHold: a
    // process that dies, however, lets go of it, and the lock is the same for
    // every process on this kernel, whatever its PID namespace.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && !locksUnsupported(errno)) {
        // EWOULDBLOCK: another run of this user's is looking at it as a
        // leftover this very moment, and may remove it.
        c.err = errno == EWOULDBLOCK ? EEXIST : errno;
    }
    struct stat own = {};
    if (c.err == 0 && fstat(fd, &own) != 0) c.err = errno;
    const FileHold made = {fd, idOf(own)};
    if (c.err == 0) {
        const Look look = isFile(folder, name, made.id);
        c.err = look.err;
        // Another run took it for a leftover and removed it before the lock:
        // what stands there now is not this run's.
        if (c.err == 0 && !look.same) {
            close(fd);
            c.err = EEXIST;
            return c;
        }
    }
    if (c.err == 0) {
        const int holdFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        c.stream = holdFd < 0 ? nullptr : fdopen(fd, "w");
        if (c.stream != nullptr) {
            c.hold = {holdFd, made.id};
            return c;
        }
        c.err = errno;
        if (holdFd >= 0) close(holdFd);
    }
    c.removeErr = removeHeld(folder, name, made);
    close(fd);
    return c;
}

void releaseHold(FileHold& hold)
{
    if (hold.h == NO_HOLD.h) return;
    close(fdOf(hold));
    hold = NO_HOLD;
}

int keepFile(std::FILE* stream, const FileId& id, FileHold& kept)
{
    const int fd = fcntl(fileno(stream), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return errno;
    kept = {fd, id};
    return 0;
}

int publishHeld(const Folder& folder, const FileHold& hold)
{
    return fchmod(fdOf(hold), static_cast<mode_t>(folder.fileMode)) == 0 ? 0 : errno;
}

void settleHeld(FileHold&) {}

Look isFile(const Folder& folder, const char* name, const FileId& id)
{
    const Found now = findEntry(folder, name);
    return {now.err, now.there && sameId(id, now.id)};
}

Found findEntry(const Folder& folder, const char* name)
{
    struct stat now = {};
    for (int look = 0; look < RELOOKS; ++look) {
        if (fstatat(fdOf(folder), name, &now, AT_SYMLINK_NOFOLLOW) != 0)
            return {errno == ENOENT ? 0 : errno, false, false, {0, 0}};
        if (now.st_nlink > 0) return {0, true, isOwnPlain(now), idOf(now)};
    }
    return {0, false, false, {0, 0}};
}

Found findPath(const char* path)
{
    struct stat now = {};
    for (int look = 0; look < RELOOKS; ++look) {
        if (stat(path, &now) != 0) return {errno == ENOENT ? 0 : errno, false, false, {0, 0}};
        if (now.st_nlink > 0) return {0, true, isOwnPlain(now), idOf(now)};
    }
    return {0, false, false, {0, 0}};
}

Opened openOwnFile(const Folder& folder, const char* name)
{
    Opened o = {nullptr, {0, 0}, 0, true};
    for (int look = 0; look < RELOOKS; ++look) {
        const int fd = openat(fdOf(folder), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT && errno != ELOOP) o = {nullptr, {0, 0}, errno, false};
            return o;
        }
        struct stat info = {};
        const bool seen = fstat(fd, &info) == 0;
        if (!seen) {
            o = {nullptr, {0, 0}, errno, false};
        } else if (isOwnPlain(info)) {
            o = {fdopen(fd, "rb"), idOf(info), 0, false};
            if (o.stream == nullptr) o.err = errno;
        }
        if (o.stream != nullptr) return o;
        close(fd);
        if (!seen || info.st_nlink > 0) return o;
    }
    return o;
}

Opened openHeldForReading(const Folder& folder, const char* name, const FileHold& hold)
{
    int fd = -1;
    if (hold.h >= 0) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%lld", hold.h);
        fd = open(self, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) fd = openat(fdOf(folder), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {nullptr, {0, 0}, errno, false};
    struct stat held = {};
    if (fstat(fd, &held) != 0 || !sameId(idOf(held), hold.id)) {
        close(fd);
        return {nullptr, {0, 0}, 0, true};
    }
    // Blocking again: a regular file, read as any.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return readOpened(fd, held);
}

std::FILE* anonymousFile() { return std::tmpfile(); }

int removeHeld(const Folder& folder, const char* name, const FileHold& hold)
{
    if (!folder.mine) {
        const Look look = isFile(folder, name, hold.id);
        if (look.err != 0 || !look.same) return look.err;
    }
    // unlinkat without AT_REMOVEDIR never removes a folder.
    return unlinkat(fdOf(folder), name, 0) == 0 || errno == ENOENT ? 0 : errno;
}

int replaceFile(const Folder& folder, const char* from, const char* to)
{
    return renameat(fdOf(folder), from, fdOf(folder), to) == 0 ? 0 : errno;
}

int removeIfAbandoned(const Folder& folder, const char* name)
{
    // Looked at before it is opened: what is not this user's plain file of
    // one link is none of this program's leftovers, and is left alone unsaid.
    const Found seen = findEntry(folder, name);
    if (seen.err != 0 || !seen.there || !seen.ownPlain) return seen.err;
    const int fd = openat(fdOf(folder), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ELOOP ? 0 : errno;
    int err = 0;
    struct stat own = {};
    if (fstat(fd, &own) != 0) {
        err = errno;
    } else if (!sameId(idOf(own), seen.id)) {
        // Replaced since the look: looked at again by the next run.
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Held by a live run; or, where locks do not work, never known to be dead.
        if (errno != EWOULDBLOCK && !locksUnsupported(errno)) err = errno;
    } else {
        // Removed while locked, so that a run that just made it finds it gone.
        const Look look = isFile(folder, name, idOf(own));
        err = look.err;
        if (err == 0 && look.same && unlinkat(fdOf(folder), name, 0) != 0 && errno != ENOENT) err = errno;
    }
    close(fd);
    return err;
}

int forEachFile(const Folder& folder, FunctionRef<void(const char* name)> visit)
{
    // A copy of the folder's descriptor, which closedir closes; it shares
    // the reading position, so each listing starts again from the top.
    const int fd = fcntl(fdOf(folder), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return errno;
    DIR* d = fdopendir(fd);
    if (d == nullptr) {
        const int err = errno;
        close(fd);
        return err;
    }
    rewinddir(d);
    int err = 0;
    for (;;) {
        errno = 0;
        const dirent* e = readdir(d);
        if (e == nullptr) {
            err = errno;
            break;
        }
        visit(e->d_name);
    }
    closedir(d);
    return err;
}

Opened openRegularFile(const Folder& folder, const char* name)
{
    const Opened other = {nullptr, {0, 0}, 0, true};
#ifdef __linux__
    // A descriptor of the file itself, which opens nothing (a FIFO or a
    // device, opened, may block, or act: a tape, a terminal); the regular
    // file it stands for is then opened as that very file, through /proc,
    // with no second lookup of the name.
    const int at = openat(fdOf(folder), name, O_PATH | O_CLOEXEC);
    if (at < 0) return {nullptr, {0, 0}, errno, false};
    struct stat seen = {};
    const int lookErr = fstat(at, &seen) != 0 ? errno : 0;
    if (lookErr != 0 || !S_ISREG(seen.st_mode)) {
        close(at);
        return lookErr != 0 ? Opened{nullptr, {0, 0}, lookErr, false} : other;
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", at);
    const int fd = open(self, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    const int err = fd < 0 ? errno : 0;
    close(at);
    if (fd >= 0) return readOpened(fd, seen);
    // Without /proc (a bare chroot): the look and open below.
    if (err != ENOENT) return {nullptr, {0, 0}, err, false};
#endif
    // Looked at first, so that a FIFO or a device is never opened but where
    // the name is swapped between the look and the open.
    struct stat look = {};
    if (fstatat(fdOf(folder), name, &look, 0) != 0) return {nullptr, {0, 0}, errno, false};
    if (!S_ISREG(look.st_mode)) return other;
    // Non-blocking, against a FIFO put there since the look.
    const int opened = openat(fdOf(folder), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return {nullptr, {0, 0}, errno, false};
    if (fcntl(opened, F_SETFL, fcntl(opened, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int failed = errno;
        close(opened);
        return {nullptr, {0, 0}, failed, false};
    }
    return readOpened(opened, look);
}

bool writeAll(std::FILE* stream, const char* data, std::size_t len)
{
    const int fd = fileno(stream);
    return writeAllWith(
        [fd](const char* p, std::size_t n) { return static_cast<long long>(write(fd, p, n)); }, data, len);
}

bool readerGone(std::FILE*, int) { return false; }

void setBinaryMode(std::FILE*) {}

std::uint64_t uniqueBits()
{
    static std::uint64_t counter = 0;
    std::uint64_t x = 0;
#if defined(__linux__) || defined(__APPLE__)
    if (getentropy(&x, sizeof x) != 0) x = 0;
#endif
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    x ^= static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
         (static_cast<std::uint64_t>(getpid()) << 40);
    return mixUnique(x, ++counter);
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

double monotonicSeconds()
{
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

namespace {

extern "C" void* threadStart(void* arg)
{
    Thread& thread = *static_cast<Thread*>(arg);
    thread.run(thread.arg);
    return nullptr;
}

struct GateParts {
    pthread_mutex_t lock;
    pthread_cond_t woken;
};
static_assert(sizeof(GateParts) <= sizeof(Gate::room) && alignof(GateParts) <= alignof(Gate),
              "a gate's room holds its lock and condition");
GateParts& partsOf(Gate& gate) { return *reinterpret_cast<GateParts*>(gate.room); }
static_assert(sizeof(pthread_t) <= sizeof(long long), "a thread's handle fits");

}  // namespace

int startThread(Thread& thread, void (*run)(void* arg), void* arg, std::size_t stackBytes)
{
    thread.run = run;
    thread.arg = arg;
    pthread_attr_t attr;
    int err = pthread_attr_init(&attr);
    if (err != 0) return err;
    if (stackBytes < static_cast<std::size_t>(PTHREAD_STACK_MIN)) stackBytes = PTHREAD_STACK_MIN;
    err = pthread_attr_setstacksize(&attr, stackBytes);
    // Started with the stop signals held back, which it keeps.
    sigset_t stop, old;
    sigemptyset(&stop);
    for (const int sig : STOP_SIGNALS) sigaddset(&stop, sig);
    pthread_sigmask(SIG_BLOCK, &stop, &old);
    pthread_t t{};
    if (err == 0) err = pthread_create(&t, &attr, threadStart, &thread);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    pthread_attr_destroy(&attr);
    if (err == 0) {
        thread.h = 0;
        std::memcpy(&thread.h, &t, sizeof t);
    }
    return err;
}

void passOnStopSignals()
{
    sigset_t stop;
    sigemptyset(&stop);
    for (const int sig : STOP_SIGNALS) sigaddset(&stop, sig);
    const timespec now = {0, 0};
    for (int sig; (sig = sigtimedwait(&stop, nullptr, &now)) > 0;) kill(getpid(), sig);
}

void joinThread(Thread& thread)
{
    pthread_t t{};
    std::memcpy(&t, &thread.h, sizeof t);
    pthread_join(t, nullptr);
}

void openGate(Gate& gate)
{
    GateParts* parts = new (gate.room) GateParts;
    pthread_mutex_init(&parts->lock, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&parts->woken, &attr);
    pthread_condattr_destroy(&attr);
}

void closeGate(Gate& gate)
{
    pthread_cond_destroy(&partsOf(gate).woken);
    pthread_mutex_destroy(&partsOf(gate).lock);
}

void lockGate(Gate& gate) { pthread_mutex_lock(&partsOf(gate).lock); }

void unlockGate(Gate& gate) { pthread_mutex_unlock(&partsOf(gate).lock); }

void waitGate(Gate& gate, double seconds)
{
    timespec until = {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    const long long nanos = static_cast<long long>(seconds * 1e9) + until.tv_nsec;
    until.tv_sec += static_cast<time_t>(nanos / 1000000000);
    until.tv_nsec = static_cast<long>(nanos % 1000000000);
    pthread_cond_timedwait(&partsOf(gate).woken, &partsOf(gate).lock, &until);
}

void wakeGate(Gate& gate) { pthread_cond_broadcast(&partsOf(gate).woken); }

int processorCount()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const char* command, int in, int out, long long outLimit, const sigset_t& mask)
{
    setpgid(0, 0);
    // As the program found them, and the file-size limit fatal again.
    std::signal(SIGXFSZ, SIG_DFL);
    for (const int sig : STOP_SIGNALS) {
        struct sigaction now = {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) std::signal(sig, SIG_DFL);
    }
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || lseek(0, 0, SEEK_SET) < 0) _exit(127);
        // No descriptor of the run's beyond the three.
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
    {
        const long most = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (most > 0 ? most : 1024); ++fd) close(static_cast<int>(fd));
    }
    // One byte past the limit, so that the output can be seen to pass it.
    const rlim_t size = static_cast<rlim_t>(outLimit) + 1;
    const struct rlimit limit = {size, size};
    setrlimit(RLIMIT_FSIZE, &limit);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
}

bool reaping = false;

void forgetGroup(long long pid)
{
    for (volatile std::sig_atomic_t& group : childGroups) {
        if (group == pid) group = 0;
    }
}

}  // namespace

int startChild(const char* command, std::FILE* in, std::FILE* out, long long outLimit, Child& child)
{
#ifdef __linux__
    // The orphans of a solution's processes come to this one, to be waited
    // for (a flag, not a static of the function, whose guard would bring in
    // the C++ runtime's library).
    if (!reaping) reaping = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
#endif
    int slot = 0;
    while (slot < MAX_CHILDREN && childGroups[slot] != 0) ++slot;
    if (slot == MAX_CHILDREN) return EAGAIN;
    std::fflush(stderr);
    holdStopSignals();
    const sigset_t mask = heldMask;
    const pid_t pid = fork();
    if (pid == 0) execChild(command, fileno(in), fileno(out), outLimit, mask);
    const int err = pid < 0 ? errno : 0;
    if (pid > 0) {
        setpgid(pid, pid);
        childGroups[slot] = static_cast<std::sig_atomic_t>(pid);
    }
    releaseStopSignals();
    if (err != 0) return err;
    child.pid = pid;
    child.handle = -1;
#ifdef SYS_pidfd_open
    child.handle = syscall(SYS_pidfd_open, pid, 0);
#endif
    child.job = 0;
    child.started = monotonicSeconds();
    child.out = fileno(out);
    child.outLimit = outLimit;
    return 0;
}

int waitAnyChild(const Child* children, int count, double deadline)
{
    bool allTell = count > 0;
    for (int i = 0; i < count; ++i) allTell = allTell && children[i].handle >= 0;
    for (;;) {
        const double left = deadline - monotonicSeconds();
        if (allTell) {
            pollfd fds[MAX_CHILDREN];
            for (int i = 0; i < count; ++i) fds[i] = {static_cast<int>(children[i].handle), POLLIN, 0};
            const int ms = left <= 0 ? 0 : (left > 1e6 ? 1000000000 : static_cast<int>(left * 1000) + 1);
            const int ready = poll(fds, static_cast<nfds_t>(count), ms);
            for (int i = 0; ready > 0 && i < count; ++i) {
                if (fds[i].revents != 0) return i;
            }
            if (ready == 0 || (ready < 0 && errno != EINTR)) return -1;
            continue;
        }
        // Without a descriptor that tells: looked at every millisecond.
        for (int i = 0; i < count; ++i) {
            siginfo_t info = {};
            if (waitid(P_PID, static_cast<id_t>(children[i].pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid != 0)
                return i;
        }
        if (left <= 0) return -1;
        const timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
}

ChildEnd endChild(Child& child, bool kill)
{
    const pid_t pid = static_cast<pid_t>(child.pid);
    if (kill) ::kill(-pid, SIGKILL);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    ChildEnd end = {0, 0, false, false, monotonicSeconds() - child.started};
    if (WIFEXITED(st)) end.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) end.signal = WTERMSIG(st);
    // The shell says a command that a signal killed by 128 and its number.
    if (end.status > 128 && end.status < 128 + NSIG) {
        end.signal = end.status - 128;
        end.status = 0;
    }
    // The rest of its tree, ended and waited for, orphans that came to this
    // process among them, until no process of the group is left.
    while (::kill(-pid, SIGKILL) == 0) {
        int other = 0;
        if (waitpid(-pid, &other, WNOHANG) > 0) continue;
        const timespec ms = {0, 1000000};
        nanosleep(&ms, nullptr);
    }
    holdStopSignals();
    forgetGroup(child.pid);
    releaseStopSignals();
    if (child.handle >= 0) close(static_cast<int>(child.handle));
    child.handle = -1;
    struct stat info = {};
    end.tooMuch = end.signal == SIGXFSZ ||
                  (fstat(static_cast<int>(child.out), &info) == 0 && info.st_size > child.outLimit);
    return end;
}

const char* signalName(int sig) { return strsignal(sig); }

}  // namespace platform
