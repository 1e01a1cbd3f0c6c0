// The platform layer: the system's calls that differ between systems
// (signals, the standard descriptors, files and folders), one source per
// system behind this interface (PlatformPosix.cpp, PlatformWindows.cpp), so
// that the rest of the program is one code path.
#ifndef QUORVANDEL_PLATFORM_H
#define QUORVANDEL_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/FunctionRef.h"

namespace platform {

// Whether a text file's lines end in CR LF here, as the runtime's text
// mode writes them.
#ifdef _WIN32
constexpr bool TEXT_ENDS_IN_CRLF = true;
#else
constexpr bool TEXT_ENDS_IN_CRLF = false;
#endif

// Calls cleanup and then dies by the signal on SIGINT, SIGTERM, SIGHUP and
// SIGPIPE (Windows: SIGINT, SIGTERM, SIGBREAK), and ignores SIGXFSZ. Where
// the handler runs on a thread of its own (Windows), it only records the
// signal: pendingStopSignal tells it, and the main thread must clean up and
// call dieBySignal. cleanup must be async-signal-safe.
void catchStopSignals(void (*cleanup)());
int pendingStopSignal();
[[noreturn]] void dieBySignal(int sig);
// Hold back the stop signals for a moment (POSIX; Windows only records them
// anyway), and deliver those that came meanwhile. Not nested.
void holdStopSignals();
void releaseStopSignals();

// The longest path the file calls below take, its terminating zero included;
// longer ones are refused with ENAMETOOLONG.
constexpr int PATH_ROOM = 4096;
// The longest name of an entry in a folder, its terminating zero included.
constexpr int NAME_ROOM = 256;

// What a file is known by whatever its name: its volume (device) and its
// index there (inode).
struct FileId {
    unsigned long long volume, index;
};
inline bool sameId(const FileId& x, const FileId& y) { return x.volume == y.volume && x.index == y.index; }

// A folder opened once, at the start, and worked in through its handle:
// renaming it, or putting something else under its path, changes nothing of
// where the calls below act. On Windows it cannot be renamed or removed
// while it is open.
struct Folder {
    long long h;
    // Only its owner, this user, can change its entries (POSIX): nobody
    // else can have taken a name that this user's process made there.
    bool mine;
    // The permissions a new file gets (POSIX: 0666 less the umask, read
    // when the folder is opened).
    unsigned int fileMode;
    // What the folder opened is known by, so that its name can be checked
    // to lead to it still.
    FileId id;
#ifdef _WIN32
    // Its final path, which the names are joined to.
    wchar_t path[PATH_ROOM];
#endif
};
// Makes sure that descriptors 0, 1 and 2 are open, so that no file the
// program opens lands on one: a closed one is opened on the null device,
// 0 for writing only and 1 and 2 for reading only, so that using it fails
// with EBADF as a closed one does. 0, or the errno of that open.
int guardStandardDescriptors();
// The null device that guardStandardDescriptors opens, as messages name it.
extern const char NULL_DEVICE[];
// Whether standard error is open, so that a failure of the guard can be said.
bool standardErrorOpen();

// Opens folder dir, following a symbolic link there once: 0, or the errno
// of the failure (ENOTDIR for anything but a folder).
int openFolder(const char* dir, Folder& folder);
void closeFolder(Folder& folder);
// What making a folder came to: err 0, or its errno (EEXIST, with nothing
// opened, if something stood there already: openFolder takes it as given);
// made whether the folder was made, before a failure to open it, and found
// whether one stood there that enterFolder took.
struct FolderMade {
    int err;
    bool made;
    bool found;
};
// Makes folder dir, whose parent must exist, in that parent, and opens it
// there as openFolder does, but without following whatever was put in its
// place meanwhile (ELOOP for a symbolic link; ENOTDIR for a link or junction
// on Windows), and only as a folder of this user's.
FolderMade makeFolder(const char* dir, Folder& folder);
// Opens folder name (one part of a path) in parent, made there if
// missing (unless make is false: ENOENT), as makeFolder opens it, but also
// when it was there: a symbolic link, link or junction under the name is
// refused either way.
FolderMade enterFolder(const Folder& parent, const char* name, Folder& folder, bool make);

// What tells other processes that a file created by createExclusive is
// still in use by a live process: an exclusive lock on POSIX, an open handle
// on Windows; and what the file is known by. Held from creation until
// settleHeld or releaseHold, across closing the stream.
struct FileHold {
    long long h;
    FileId id;
};
constexpr FileHold NO_HOLD = {-1, {0, 0}};

// A file created by createExclusive: its stream (nullptr on failure) and
// its hold; or the errno of the failure, and beside it the errno of a
// removal of the file made and given up that failed, when it stays behind.
struct Created {
    std::FILE* stream;
    FileHold hold;
    int err, removeErr;
};
// Creates name in folder, which must not exist there (a symbolic link or
// anything else there fails with EEXIST), readable and writable by this user
// alone, and opens it for writing as a binary stream; holds it as in-use.
// EEXIST means the name is taken, by an entry or by another run that holds
// it; try another. A file made and then given up is removed again.
Created createExclusive(const Folder& folder, const char* name);
void releaseHold(FileHold& hold);
// Keeps the file that stream reads, known by id, known so for as long as
// kept holds it (POSIX: a descriptor stays open, so that its inode cannot
// go to another file; Windows, whose file index carries a sequence number,
// lets go of it, so that others may replace it): 0 or errno. releaseHold
// lets go of it.
int keepFile(std::FILE* stream, const FileId& id, FileHold& kept);
// Gives the held file the permissions any new file gets in folder
// (POSIX): 0 or errno.
int publishHeld(const Folder& folder, const FileHold& hold);
// After the held file got its final name: where an open file keeps others
// from replacing it (Windows), lets go of it; elsewhere it stays held. Its
// id stays, for the looks below.
void settleHeld(FileHold& hold);
// What a look at a name found: whether it leads to the file looked for
// (not where nothing is there), or the errno of the look.
struct Look {
    int err;
    bool same;
};
// Whether name in folder, not followed, is the file id. Async-signal-safe
// on POSIX.
Look isFile(const Folder& folder, const char* name, const FileId& id);
// What a look at a name found: whether anything is there, whether it is a
// regular file of this user's of one link (what a run's own files are),
// and what it is known by; or the errno of the look. On POSIX, a file
// found with no link left (renamed over, or removed, as it was looked at)
// is looked up again by its name, as openOwnFile does.
struct Found {
    int err;
    bool there;
    bool ownPlain;
    FileId id;
};
// name in folder, not followed. Async-signal-safe on POSIX.
Found findEntry(const Folder& folder, const char* name);
// path, a symbolic link there followed once, as openFolder follows it.
Found findPath(const char* path);
// A file opened for reading as a binary stream, and what it is known by;
// or nullptr, with the errno of a failure, or with err 0 and other set
// where the name leads to what the call does not open, or to nothing.
struct Opened {
    std::FILE* stream;
    FileId id;
    int err;
    bool other;
};
// Opens name in folder, not followed, only if it is a regular file of this
// user's of one link (another run's, say).
Opened openOwnFile(const Folder& folder, const char* name);
// Opens the held file for reading only, from its start: where the hold
// keeps it open (POSIX), that very file, not looked up by any name (Linux's
// /proc/self/fd); else name in folder, only if it still is the held file.
Opened openHeldForReading(const Folder& folder, const char* name, const FileHold& hold);
// A file for reading back what is written into it, with no name anywhere.
std::FILE* anonymousFile();
// Removes name from folder if it still is the held file (or the folder is
// this user's alone): 0, also when it is not, or the errno of a failed
// look or removal. Never removes a folder; async-signal-safe on POSIX.
int removeHeld(const Folder& folder, const char* name, const FileHold& hold);
// Renames from over to, both in folder, atomically: 0 or errno. On Windows it
// retries for a while a file that another program holds open.
int replaceFile(const Folder& folder, const char* from, const char* to);
// Removes name from folder if it is a regular file of this user's that no
// live process holds (see FileHold) and nothing else links to: 0, also
// when name is gone, is something else or is held, or the errno of a look,
// an open, a lock or a removal that failed. Anything in doubt is kept.
int removeIfAbandoned(const Folder& folder, const char* name);
// Calls visit with the name of every entry of folder; 0 or errno, also
// when the listing fails part way.
int forEachFile(const Folder& folder, FunctionRef<void(const char* name)> visit);
// Opens name in folder only if it is a regular file, following a symbolic
// link, and never opens anything else (a FIFO, a device, a folder), which is
// other, even while the name changes: what is opened is the very file that
// was looked at (Linux: through an O_PATH descriptor; elsewhere, and
// without /proc, a look, a non-blocking open and a look at what was opened,
// which a name swapped in between can still lead to a device's open).
// Nothing there is ENOENT.
Opened openRegularFile(const Folder& folder, const char* name);

// Writes all len bytes at data to binary stream, which nothing is written
// to through stdio, straight to its descriptor (write(2), Windows _write),
// retrying short writes and EINTR, so that a block costs one call and no
// copy. False, with errno set, on failure.
bool writeAll(std::FILE* stream, const char* data, std::size_t len);

// Whether a backslash ends a folder's name in a path, as a slash does.
#ifdef _WIN32
constexpr bool BACKSLASH_SEPARATES = true;
#else
constexpr bool BACKSLASH_SEPARATES = false;
#endif

// Whether a write to stream that failed with err, just now, failed because
// the reader of the pipe the stream is went away: on Windows, where no
// signal says so, the pipe's own codes; elsewhere SIGPIPE has ended the
// program already, and where it is ignored a failed write is one like any
// other: false.
bool readerGone(std::FILE* stream, int err);
// The status a program that met a closed pipe ends with, as a shell shows
// one that SIGPIPE ended: 128 + 13.
constexpr int BROKEN_PIPE_STATUS = 141;

// Makes a stream that nothing was written to yet binary (Windows; elsewhere
// every stream is).
void setBinaryMode(std::FILE* stream);

// Memory that the program goes through whole, such as the test store: in
// huge pages where the system gives them on request (Linux's transparent
// huge pages, unless they are set to "never"), a page fault and a TLB entry
// for each 2 MiB instead of 512. HUGE_PAGE aligns such memory so that its
// pages can be huge.
#ifdef __linux__
constexpr std::size_t HUGE_PAGE = std::size_t{1} << 21;
#else
constexpr std::size_t HUGE_PAGE = 4096;
#endif
// Asks for huge pages for the len bytes at start, which must be aligned at
// HUGE_PAGE, and for the rest of their last huge page; true if the system
// took the request. Where it does not, the pages stay as they are.
bool adviseHugePages(void* start, std::size_t len);

// 64 bits from the system's random source, mixed with the time, the process
// and a counter, so that each call differs even where that source fails.
std::uint64_t uniqueBits();

// Seconds from a fixed moment, never going back.
double monotonicSeconds();

// Threads of this process (POSIX threads; Windows threads), for work that
// shares only what a Gate guards. The stop signals are held back in them,
// so that a signal is taken by the thread that started them, the one that
// changes what the signal's cleanup goes through.
struct Thread {
    long long h;
    void (*run)(void* arg);
    void* arg;
};
// Starts run(arg) on a thread of its own with a stack of stackBytes: 0, or
// the errno of the failure. thread must stay where it is until joined.
int startThread(Thread& thread, void (*run)(void* arg), void* arg, std::size_t stackBytes);
// Waits for the thread to end, and lets go of it.
void joinThread(Thread& thread);
// On a thread started so: a stop signal aimed at it alone (POSIX), held
// back there, is taken from it and sent to the process, whose starting
// thread takes it. Called between the thread's pieces of work.
void passOnStopSignals();
// A lock, and the one condition that the threads holding it wait for.
struct Gate {
    alignas(16) unsigned char room[128];
};
void openGate(Gate& gate);
void closeGate(Gate& gate);
void lockGate(Gate& gate);
void unlockGate(Gate& gate);
// With the lock held: lets go of it until woken or until seconds have
// passed (or spuriously), and takes it again.
void waitGate(Gate& gate, double seconds);
// Wakes every thread waiting at the gate.
void wakeGate(Gate& gate);
// The processors this process may run on (its affinity), at least 1.
int processorCount();

// A command run through the system's shell (the setter's solution), with
// its whole tree: a process group of its own (POSIX: on Linux this process
// reaps the orphans of its children, so that every process of the group can
// be waited for) or a job object (Windows). At most MAX_CHILDREN at once. A
// stop signal ends every child's tree before the program dies by it.
constexpr int MAX_CHILDREN = 64;
struct Child {
    long long pid;
    long long handle;  // POSIX: a descriptor that tells its end (-1: none); Windows: the process
    long long job;     // Windows: its job object
    double started;
    long long out;  // the descriptor or handle of its output
    long long outLimit;
};
// Starts command through the shell (/bin/sh -c COMMAND; cmd /d /s /c
// "COMMAND"), in the current folder, with this process's environment, its
// standard input the file in reads (from its start), its standard output
// into the file out writes, its standard error this process's, and no other
// descriptor or handle of this process's. Its output is limited to outLimit
// bytes: by a file-size limit (POSIX), or as it ends (Windows). 0, or the
// errno of the failure, with nothing left running.
int startChild(const char* command, std::FILE* in, std::FILE* out, long long outLimit, Child& child);
// What became of a child's whole tree: the first process's exit status, or
// the signal that killed it (POSIX); or it was ended for running past its
// time or writing more than its limit. seconds: from its start to the end
// of its first process.
struct ChildEnd {
    int status;
    int signal;
    bool timedOut;
    bool tooMuch;
    double seconds;
};
// Waits until one of children[0] to children[count - 1] has ended its first
// process, or until deadline (monotonicSeconds): its index, or -1.
int waitAnyChild(const Child* children, int count, double deadline);
// Ends the child's whole tree (at once with kill, or else once its first
// process has ended, which it waits for), waits for every process of it
// and lets go of it. timedOut is the caller's to set.
ChildEnd endChild(Child& child, bool kill);
// The text of signal sig ("Segmentation fault").
const char* signalName(int sig);
}  // namespace platform

#endif
