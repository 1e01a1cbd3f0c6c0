// The platform layer's file-system and signal calls on Windows.
// For rand_s, which the runtime declares only when asked.
#define _CRT_RAND_S
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "platform/Mix.h"
#include "platform/Platform.h"
#include "platform/WriteLoop.h"

namespace platform {

namespace {

// Windows runs a signal handler on a thread of its own while the main
// thread may still hold the file open, which Windows cannot remove: the
// handler only records the signal, and the main thread finishes the job.
volatile std::sig_atomic_t pendingSignal = 0;

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGBREAK};

extern "C" void onStopSignal(int sig)
{
    // Returns into whatever the program was doing: errno stays as it was.
    const int savedErrno = errno;
    pendingSignal = sig;
    errno = savedErrno;
}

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
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        // The reader of a pipe went away.
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED:
            return EPIPE;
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
bool widen(const char* name, wchar_t* wide, int room, int& err)
{
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide, room) != 0) return true;
    err = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? ENAMETOOLONG : EINVAL;
    return false;
}

// name joined to the folder's final path, as a wide path.
bool pathIn(const Folder& folder, const char* name, wchar_t (&wide)[PATH_ROOM], int& err)
{
    const std::size_t len = wcslen(folder.path);
    if (len + 2 >= static_cast<std::size_t>(PATH_ROOM)) {
        err = ENAMETOOLONG;
        return false;
    }
    std::memcpy(wide, folder.path, len * sizeof(wchar_t));
    wide[len] = L'\\';
    return widen(name, wide + len + 1, PATH_ROOM - static_cast<int>(len) - 1, err);
}

bool isFolder(const wchar_t* name)
{
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE handleOf(const FileHold& hold) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(hold.h)); }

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

FileId idOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return {info.dwVolumeSerialNumber,
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A plain file of one link: what a run's own files are.
bool isOwnPlain(const BY_HANDLE_FILE_INFORMATION& info)
{
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           info.nNumberOfLinks == 1;
}

// What stands under wide path, opened to be looked at only, with flags
// (FILE_FLAG_OPEN_REPARSE_POINT: not followed).
Found findAt(const wchar_t* wide, DWORD flags)
{
    const HANDLE h =
        CreateFileW(wide, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        return {e == ERROR_FILE_NOT_FOUND ? 0 : errnoOf(e), false, false, {0, 0}};
    }
    BY_HANDLE_FILE_INFORMATION now;
    const Found found = GetFileInformationByHandle(h, &now)
                            ? Found{0, true, isOwnPlain(now), idOf(now)}
                            : Found{errnoOf(GetLastError()), false, false, {0, 0}};
    CloseHandle(h);
    return found;
}

// Opens the folder under wide path with flags besides the usual ones, as a
// folder only, reparse points refused where they are not followed.
int openFolderAt(const wchar_t* wide, DWORD flags, Folder& folder)
{
    folder.h = -1;
    folder.mine = false;
    folder.fileMode = 0;
    // Without delete sharing: nobody can rename or remove it while it is open.
    const HANDLE h =
        CreateFileW(wide, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) return errnoOf(GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    int err = 0;
    if (!GetFileInformationByHandle(h, &info)) {
        err = errnoOf(GetLastError());
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        err = ENOTDIR;
    } else if ((flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 &&
               (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
               (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) ||
                IsReparseTagNameSurrogate(tag.ReparseTag))) {
        // A link or junction, not followed, is no folder either (a cloud
        // file's reparse point is no link): not ELOOP, which msvcrt.dll has
        // no text for ("Unknown error").
        err = ENOTDIR;
    } else {
        const DWORD len = GetFinalPathNameByHandleW(h, folder.path, PATH_ROOM, FILE_NAME_NORMALIZED);
        if (len == 0) err = errnoOf(GetLastError());
        if (len >= static_cast<DWORD>(PATH_ROOM)) err = ENAMETOOLONG;
    }
    if (err != 0) {
        CloseHandle(h);
        return err;
    }
    folder.h = static_cast<long long>(reinterpret_cast<intptr_t>(h));
    folder.id = idOf(info);
    return 0;
}

}  // namespace

void catchStopSignals(void (*)())
{
    for (const int sig : STOP_SIGNALS) {
        // A signal ignored from the start stays ignored.
        if (std::signal(sig, onStopSignal) == SIG_IGN) std::signal(sig, SIG_IGN);
    }
}

void holdStopSignals() {}
void releaseStopSignals() {}

int pendingStopSignal() { return pendingSignal; }

[[noreturn]] void dieBySignal(int sig)
{
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    // Only where the signal was blocked or ignored before; die all the same.
    std::_Exit(128 + sig);
}

int guardStandardDescriptors() { return 0; }

const char NULL_DEVICE[] = "NUL";

bool standardErrorOpen()
{
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    return err != nullptr && err != INVALID_HANDLE_VALUE;
}

int openFolder(const char* dir, Folder& folder)
{
    folder.h = -1;
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!widen(dir, wide, PATH_ROOM, err)) return err;
    return openFolderAt(wide, 0, folder);
}

void closeFolder(Folder& folder)
{
    if (folder.h != -1) CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(folder.h)));
    folder.h = -1;
}

FolderMade makeFolder(const char* dir, Folder& folder)
{
    folder.h = -1;
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!widen(dir, wide, PATH_ROOM, err)) return {err, false, false};
    if (!CreateDirectoryW(wide, nullptr)) {
        const DWORD e = GetLastError();
        return {e == ERROR_ALREADY_EXISTS ? EEXIST : errnoOf(e), false, false};
    }
    // Not followed: a link or junction put in its place meanwhile is refused.
    return {openFolderAt(wide, FILE_FLAG_OPEN_REPARSE_POINT, folder), true, false};
}

FolderMade enterFolder(const Folder& parent, const char* name, Folder& folder, bool make)
{
    folder.h = -1;
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!pathIn(parent, name, wide, err)) return {err, false, false};
    bool made = make;
    if (make && !CreateDirectoryW(wide, nullptr)) {
        const DWORD e = GetLastError();
        if (e != ERROR_ALREADY_EXISTS) return {errnoOf(e), false, false};
        made = false;
    }
    // Neither a made nor a found one followed.
    return {openFolderAt(wide, FILE_FLAG_OPEN_REPARSE_POINT, folder), made, !made};
}

Created createExclusive(const Folder& folder, const char* name)
{
    Created c = {nullptr, NO_HOLD, 0, 0};
    wchar_t wide[PATH_ROOM];
    if (!pathIn(folder, name, wide, c.err)) return c;
    // CREATE_NEW fails on any existing entry, a symbolic link included.
    const HANDLE h = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        c.err = errnoOf(GetLastError());
        return c;
    }
    // A second handle marks the file in use after the stream is closed, until
    // the run ends; it lets a rename through (delete sharing), but not another
    // run's look for leftovers, which asks for no sharing at all.
    const HANDLE marker =
        CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const int fd = marker == INVALID_HANDLE_VALUE
                       ? -1
                       : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    BY_HANDLE_FILE_INFORMATION info;
    c.stream = fd == -1 || !GetFileInformationByHandle(marker, &info) ? nullptr : _fdopen(fd, "wb");
    if (c.stream != nullptr) {
        c.hold = {static_cast<long long>(reinterpret_cast<intptr_t>(marker)), idOf(info)};
        return c;
    }
    c.err = marker == INVALID_HANDLE_VALUE ? errnoOf(GetLastError()) : (errno != 0 ? errno : EIO);
    if (fd != -1) {
        _close(fd);
    } else {
        CloseHandle(h);
    }
    if (marker != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION made;
        c.removeErr =
            GetFileInformationByHandle(marker, &made)
                ? removeHeld(folder, name,
                             FileHold{static_cast<long long>(reinterpret_cast<intptr_t>(marker)), idOf(made)})
                : errnoOf(GetLastError());
        CloseHandle(marker);
    } else if (!DeleteFileW(wide)) {
        c.removeErr = errnoOf(GetLastError());
    }
    return c;
}

void releaseHold(FileHold& hold)
{
    if (hold.h == NO_HOLD.h) return;
    CloseHandle(handleOf(hold));
    hold = NO_HOLD;
}

int keepFile(std::FILE*, const FileId& id, FileHold& kept)
{
    kept = {NO_HOLD.h, id};
    return 0;
}

int publishHeld(const Folder&, const FileHold&) { return 0; }

void settleHeld(FileHold& hold)
{
    if (hold.h == NO_HOLD.h) return;
    CloseHandle(handleOf(hold));
    hold.h = NO_HOLD.h;
}

Look isFile(const Folder& folder, const char* name, const FileId& id)
{
    const Found now = findEntry(folder, name);
    return {now.err, now.there && sameId(id, now.id)};
}

Found findEntry(const Folder& folder, const char* name)
{
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!pathIn(folder, name, wide, err)) return {err, false, false, {0, 0}};
    return findAt(wide, FILE_FLAG_OPEN_REPARSE_POINT);
}

Found findPath(const char* path)
{
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!widen(path, wide, PATH_ROOM, err)) return {err, false, false, {0, 0}};
    return findAt(wide, 0);
}

Opened openOwnFile(const Folder& folder, const char* name)
{
    Opened o = {nullptr, {0, 0}, 0, true};
    wchar_t wide[PATH_ROOM];
    if (!pathIn(folder, name, wide, o.err)) {
        o.other = false;
        return o;
    }
    const HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_NOT_FOUND) o = {nullptr, {0, 0}, errnoOf(e), false};
        return o;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) {
        o = {nullptr, {0, 0}, errnoOf(GetLastError()), false};
    } else if (isOwnPlain(info)) {
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
        std::FILE* f = fd == -1 ? nullptr : _fdopen(fd, "rb");
        if (f != nullptr) return {f, idOf(info), 0, false};
        o = {nullptr, {0, 0}, errno != 0 ? errno : EIO, false};
        if (fd != -1) {
            _close(fd);
            return o;
        }
    }
    CloseHandle(h);
    return o;
}

int removeHeld(const Folder& folder, const char* name, const FileHold& hold)
{
    const Look look = isFile(folder, name, hold.id);
    if (look.err != 0 || !look.same) return look.err;
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!pathIn(folder, name, wide, err)) return err;
    err = retryWhileHeld([&] { return DeleteFileW(wide) != 0; });
    return err == ENOENT ? 0 : err;
}

int replaceFile(const Folder& folder, const char* from, const char* to)
{
    wchar_t wideFrom[PATH_ROOM], wideTo[PATH_ROOM];
    int err = 0;
    if (!pathIn(folder, from, wideFrom, err) || !pathIn(folder, to, wideTo, err)) return err;
    // A folder in the way refuses as a held file does, but waiting will not help.
    if (isFolder(wideTo)) return EISDIR;
    return retryWhileHeld([&] { return MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING) != 0; });
}

int removeIfAbandoned(const Folder& folder, const char* name)
{
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!pathIn(folder, name, wide, err)) return 0;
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
    err = retryWhileHeld([&] { return DeleteFileW(wide) != 0; });
    return err == ENOENT ? 0 : err;
}

int forEachFile(const Folder& folder, FunctionRef<void(const char* name)> visit)
{
    wchar_t pattern[PATH_ROOM];
    int err = 0;
    if (!pathIn(folder, "*", pattern, err)) return err;
    WIN32_FIND_DATAW entry;
    const HANDLE h = FindFirstFileW(pattern, &entry);
    // Every folder lists "." and "..": nothing found means no such folder.
    if (h == INVALID_HANDLE_VALUE) return errnoOf(GetLastError());
    do {
        // A name the ANSI code page cannot spell is none that this program makes.
        char name[NAME_ROOM * 2];
        BOOL lossy = FALSE;
        if (WideCharToMultiByte(CP_ACP, 0, entry.cFileName, -1, name, sizeof name, nullptr, &lossy) != 0 &&
            !lossy)
            visit(name);
    } while (FindNextFileW(h, &entry));
    const DWORD e = GetLastError();
    if (e != ERROR_NO_MORE_FILES) err = errnoOf(e);
    FindClose(h);
    return err;
}

Opened openRegularFile(const Folder& folder, const char* name)
{
    Opened o = {nullptr, {0, 0}, 0, false};
    wchar_t wide[PATH_ROOM];
    if (!pathIn(folder, name, wide, o.err)) return o;
    // Folders open too, so that one is told as what it is; the sharing is
    // the runtime's own for a file it opens to read.
    const HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        o.other = isFolder(wide);
        if (!o.other) o.err = errnoOf(e);
        return o;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(h);
        o.other = true;
        return o;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    std::FILE* f = fd == -1 ? nullptr : _fdopen(fd, "rb");
    if (f == nullptr) {
        o.err = errno != 0 ? errno : EIO;
        if (fd != -1) {
            _close(fd);
        } else {
            CloseHandle(h);
        }
        return o;
    }
    return {f, idOf(info), 0, false};
}

bool writeAll(std::FILE* stream, const char* data, std::size_t len)
{
    // The system's call, not _write: msvcrt.dll says a write cut short, as
    // where the reader of a pipe went away meanwhile, as EINVAL, with no
    // code of the system's; WriteFile says how much it wrote, and the next
    // call why it wrote no more.
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return writeAllWith(
        [h](const char* p, std::size_t n) {
            DWORD written = 0;
            // At most 1 GiB a call, as a DWORD holds.
            if (WriteFile(h, p, n < (1u << 30) ? static_cast<DWORD>(n) : 1u << 30, &written, nullptr))
                return static_cast<long long>(written);
            errno = errnoOf(GetLastError());
            return -1LL;
        },
        data, len);
}

bool readerGone(std::FILE* stream, int err)
{
    // The system's code of the failed write, before any other call sets it.
    const unsigned long code = _doserrno;
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_PIPE) return false;
    // msvcrt.dll says EINVAL where the reader is gone; wine's pipes say
    // ERROR_PIPE_NOT_CONNECTED.
    return err == EPIPE || (err == EINVAL && (code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE ||
                                              code == ERROR_PIPE_NOT_CONNECTED));
}

void setBinaryMode(std::FILE* stream)
{
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
}

std::uint64_t uniqueBits()
{
    static std::uint64_t counter = 0;
    std::uint64_t x = 0;
    unsigned int lo = 0, hi = 0;
    if (rand_s(&lo) == 0 && rand_s(&hi) == 0) x = (static_cast<std::uint64_t>(hi) << 32) | lo;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    x ^= static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40);
    return mixUnique(x, ++counter);
}

bool adviseHugePages(void*, std::size_t) { return false; }

Opened openHeldForReading(const Folder& folder, const char* name, const FileHold& hold)
{
    // The hold lets go of the file once it stands under its name: looked up
    // again, and taken only as the very file held.
    wchar_t wide[PATH_ROOM];
    int err = 0;
    if (!pathIn(folder, name, wide, err)) return {nullptr, {0, 0}, err, false};
    const HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {nullptr, {0, 0}, errnoOf(GetLastError()), false};
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) || !sameId(idOf(info), hold.id)) {
        CloseHandle(h);
        return {nullptr, {0, 0}, 0, true};
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    std::FILE* f = fd == -1 ? nullptr : _fdopen(fd, "rb");
    if (f != nullptr) return {f, idOf(info), 0, false};
    const int failed = errno != 0 ? errno : EIO;
    if (fd != -1) {
        _close(fd);
    } else {
        CloseHandle(h);
    }
    return {nullptr, {0, 0}, failed, false};
}

std::FILE* anonymousFile()
{
    // In the user's temporary folder, gone when closed: the runtime's
    // tmpfile writes into the root of the drive.
    wchar_t dir[MAX_PATH + 1], path[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, dir) == 0 || GetTempFileNameW(dir, L"qvt", 0, path) == 0) return nullptr;
    const HANDLE h = CreateFileW(
        path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(path);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    std::FILE* f = fd == -1 ? nullptr : _fdopen(fd, "w+b");
    if (f == nullptr) {
        if (fd != -1) {
            _close(fd);
        } else {
            CloseHandle(h);
        }
    }
    return f;
}

double monotonicSeconds()
{
    LARGE_INTEGER now, rate;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&rate);
    return static_cast<double>(now.QuadPart) / static_cast<double>(rate.QuadPart);
}

namespace {

unsigned __stdcall threadStart(void* arg)
{
    Thread& thread = *static_cast<Thread*>(arg);
    thread.run(thread.arg);
    return 0;
}

struct GateParts {
    SRWLOCK lock;
    CONDITION_VARIABLE woken;
};
static_assert(sizeof(GateParts) <= sizeof(Gate::room) && alignof(GateParts) <= alignof(Gate),
              "a gate's room holds its lock and condition");
GateParts& partsOf(Gate& gate) { return *reinterpret_cast<GateParts*>(gate.room); }

}  // namespace

// The stop signals need no holding back: Windows takes them on a thread of
// its own, and they are only recorded.
int startThread(Thread& thread, void (*run)(void* arg), void* arg, std::size_t stackBytes)
{
    thread.run = run;
    thread.arg = arg;
    // Through the runtime, which sets up its own state for the thread.
    const std::uintptr_t h = _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), threadStart, &thread,
                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (h == 0) return errno != 0 ? errno : EAGAIN;
    thread.h = static_cast<long long>(h);
    return 0;
}

void passOnStopSignals() {}

void joinThread(Thread& thread)
{
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(thread.h));
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
}

void openGate(Gate& gate)
{
    GateParts* parts = new (gate.room) GateParts;
    InitializeSRWLock(&parts->lock);
    InitializeConditionVariable(&parts->woken);
}

void closeGate(Gate&) {}

void lockGate(Gate& gate) { AcquireSRWLockExclusive(&partsOf(gate).lock); }

void unlockGate(Gate& gate) { ReleaseSRWLockExclusive(&partsOf(gate).lock); }

void waitGate(Gate& gate, double seconds)
{
    SleepConditionVariableSRW(&partsOf(gate).woken, &partsOf(gate).lock,
                              static_cast<DWORD>(seconds * 1000) + 1, 0);
}

void wakeGate(Gate& gate) { WakeAllConditionVariable(&partsOf(gate).woken); }

int processorCount()
{
    DWORD_PTR mine = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &mine, &system)) return 1;
    int count = 0;
    for (; mine != 0; mine &= mine - 1) ++count;
    return count > 0 ? count : 1;
}

namespace {

HANDLE handleOfStream(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

HANDLE asHandle(long long h) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h)); }

// An inheritable copy of h, for one child; nullptr where h is none.
HANDLE inheritable(HANDLE h)
{
    HANDLE copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

}  // namespace

int startChild(const char* command, std::FILE* in, std::FILE* out, long long outLimit, Child& child)
{
    // cmd /d /s /c "COMMAND": the command's own quotes kept as they are.
    static wchar_t line[PATH_ROOM + 32];
    const wchar_t HEAD[] = L"cmd.exe /d /s /c \"";
    const int head = static_cast<int>(sizeof HEAD / sizeof HEAD[0]) - 1;
    std::wmemcpy(line, HEAD, static_cast<std::size_t>(head));
    int err = 0;
    if (!widen(command, line + head, PATH_ROOM, err)) return err;
    const std::size_t len = std::wcslen(line);
    line[len] = L'"';
    line[len + 1] = L'\0';
    HANDLE handles[3] = {inheritable(handleOfStream(in)), inheritable(handleOfStream(out)),
                         inheritable(GetStdHandle(STD_ERROR_HANDLE))};
    HANDLE listed[3];
    DWORD count = 0;
    for (const HANDLE h : handles) {
        if (h != nullptr) listed[count++] = h;
    }
    auto closeCopies = [&handles] {
        for (const HANDLE h : handles) {
            if (h != nullptr) CloseHandle(h);
        }
    };
    if (handles[0] == nullptr || handles[1] == nullptr) {
        closeCopies();
        return EBADF;
    }
    // From the test's start, whatever was read of it.
    SetFilePointer(handles[0], 0, nullptr, FILE_BEGIN);
    // Only these handles reach it.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    static unsigned char attributes[256];
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes);
    if (size > sizeof attributes || !InitializeProcThreadAttributeList(list, 1, 0, &size) ||
        !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, listed, count * sizeof(HANDLE),
                                   nullptr, nullptr)) {
        closeCopies();
        return errnoOf(GetLastError());
    }
    STARTUPINFOEXW info = {};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = handles[0];
    info.StartupInfo.hStdOutput = handles[1];
    info.StartupInfo.hStdError = handles[2];
    info.lpAttributeList = list;
    // Its whole tree in a job that ends with it, or with this process.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    PROCESS_INFORMATION made = {};
    const bool started =
        job != nullptr &&
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
        CreateProcessW(nullptr, line, nullptr, nullptr, TRUE, CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
                       nullptr, nullptr, &info.StartupInfo, &made);
    err = started ? 0 : errnoOf(GetLastError());
    if (started && !AssignProcessToJobObject(job, made.hProcess)) {
        err = errnoOf(GetLastError());
        TerminateProcess(made.hProcess, 1);
    }
    DeleteProcThreadAttributeList(list);
    closeCopies();
    if (err != 0) {
        if (started) {
            WaitForSingleObject(made.hProcess, INFINITE);
            CloseHandle(made.hThread);
            CloseHandle(made.hProcess);
        }
        if (job != nullptr) CloseHandle(job);
        return err;
    }
    ResumeThread(made.hThread);
    CloseHandle(made.hThread);
    child.pid = made.dwProcessId;
    child.handle = static_cast<long long>(reinterpret_cast<intptr_t>(made.hProcess));
    child.job = static_cast<long long>(reinterpret_cast<intptr_t>(job));
    child.started = monotonicSeconds();
    child.out = static_cast<long long>(reinterpret_cast<intptr_t>(handleOfStream(out)));
    child.outLimit = outLimit;
    return 0;
}

int waitAnyChild(const Child* children, int count, double deadline)
{
    HANDLE processes[MAX_CHILDREN];
    for (int i = 0; i < count; ++i) processes[i] = asHandle(children[i].handle);
    for (;;) {
        // A stop signal is only recorded here: looked for every 50 ms.
        if (pendingSignal != 0) return -1;
        const double left = deadline - monotonicSeconds();
        if (left <= 0) return -1;
        const DWORD ms = left < 0.05 ? static_cast<DWORD>(left * 1000) + 1 : 50;
        const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(count), processes, FALSE, ms);
        if (r < WAIT_OBJECT_0 + static_cast<DWORD>(count)) return static_cast<int>(r - WAIT_OBJECT_0);
        if (r == WAIT_FAILED) return -1;
    }
}

ChildEnd endChild(Child& child, bool kill)
{
    const HANDLE process = asHandle(child.handle);
    const HANDLE job = asHandle(child.job);
    if (kill) TerminateJobObject(job, 1);
    WaitForSingleObject(process, INFINITE);
    ChildEnd end = {0, 0, false, false, monotonicSeconds() - child.started};
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code)) end.status = static_cast<int>(code);
    // The rest of its tree, ended, until the job holds no process.
    TerminateJobObject(job, 1);
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
        if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                       sizeof accounting, nullptr) ||
            accounting.ActiveProcesses == 0)
            break;
        Sleep(1);
    }
    CloseHandle(process);
    CloseHandle(job);
    LARGE_INTEGER size = {};
    end.tooMuch = GetFileSizeEx(asHandle(child.out), &size) && size.QuadPart > child.outLimit;
    return end;
}

const char* signalName(int) { return ""; }

}  // namespace platform
