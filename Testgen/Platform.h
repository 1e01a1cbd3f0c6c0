// The platform layer: all that differs between platforms, compilers and
// processors (byte order, a bit scan and compiler marks here; signals and
// file calls in Platform.cpp), so that the rest of the program is one code
// path.
#ifndef QUORVANDEL_PLATFORM_H
#define QUORVANDEL_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace platform {

// Whether a text file's lines end with CR LF here, as the runtime's text
// mode writes them.
#ifdef _WIN32
constexpr bool TEXT_ENDS_CRLF = true;
#else
constexpr bool TEXT_ENDS_CRLF = false;
#endif

// The eight bytes at p as one number, the first byte lowest, whatever the
// processor's byte order.
inline std::uint64_t loadLittle64(const void* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = __builtin_bswap64(x);
#endif
    return x;
}

// Stores x as the eight bytes at p, the lowest first, whatever the
// processor's byte order.
inline void storeLittle64(void* p, std::uint64_t x)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = __builtin_bswap64(x);
#endif
    std::memcpy(p, &x, sizeof x);
}

// The index of the lowest set bit of x, which must not be 0.
inline int lowestSetBit(std::uint64_t x)
{
#if defined(__GNUC__)
    return __builtin_ctzll(x);
#else
    int i = 0;
    for (; (x & 1) == 0; x >>= 1) ++i;
    return i;
#endif
}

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

// What tells other processes that a file created by createExclusive is
// still in use by a live process: an exclusive lock on POSIX, an open handle
// on Windows. Held from creation until releaseHold, across closing the stream.
struct FileHold {
    long long h;
};
constexpr FileHold NO_HOLD = {-1};

// Creates the file name, which must not exist (a symbolic link or anything
// else there fails with EEXIST), with the permissions fopen would give, and
// opens it for writing as a binary stream; holds it as in-use. nullptr with
// err set on failure. EAGAIN means that another process looked at the file
// in the very moment it was made: try another name.
std::FILE* createExclusive(const char* name, FileHold& hold, int& err);
void releaseHold(FileHold& hold);

// File calls returning 0 or the errno of the failure. removeFile never
// removes a folder and, on POSIX, is async-signal-safe; replaceFile renames
// over an existing file atomically. On Windows both retry for a while a file
// that another program holds open.
int removeFile(const char* name);
int replaceFile(const char* from, const char* to);
// Removes name if it is a regular file of this user's that no live process
// holds (see FileHold) and nothing else links to: 0, or the errno of a
// failed removal. Anything in doubt is kept.
int removeIfAbandoned(const char* name);
// Calls visit with the name of every entry of folder dir; 0 or errno, also
// when the listing fails part way.
int forEachFile(const char* dir, void (*visit)(const char* name, void* context), void* context);
// Opens name for reading as a binary stream only if it is a regular file,
// without blocking on anything else (a FIFO, a device): nullptr with err set
// on failure, or err 0 and notRegular set.
std::FILE* openRegularFile(const char* name, bool& notRegular, int& err);

// Writes all len bytes at data to binary stream, which nothing is written
// to through stdio, straight to its descriptor (write(2), Windows _write),
// retrying short writes and EINTR, so that a block costs one call and no
// copy. False, with errno set, on failure.
bool writeAll(std::FILE* stream, const char* data, std::size_t len);

// dir/name into path, name alone for the current folder "."; no second
// separator after one that dir ends with. False if it does not fit.
bool joinPath(char (&path)[PATH_ROOM], const char* dir, const char* name);
// Makes folder dir, whose parent must exist: 0 if made or already a folder,
// or the errno of the failure.
int makeFolder(const char* dir);
// Makes a stream that nothing was written to yet binary (Windows; elsewhere
// every stream is).
void setBinaryMode(std::FILE* stream);
// Makes a write to a pipe that nobody reads fail with EPIPE, to be reported,
// instead of ending the process silently by SIGPIPE.
void reportBrokenPipes();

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

}  // namespace platform

// Where the code for a processor is chosen when the program runs: x86 with
// GCC or Clang, not in a portable-only build. A kernel is a function
// compiled for a level (QUORVANDEL_AVX2, QUORVANDEL_AVX512: every feature it
// may use), called only when platform::isa() reaches that level.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(QUORVANDEL_PORTABLE)
#define QUORVANDEL_X86_KERNELS
#define QUORVANDEL_AVX2 __attribute__((target("avx2,popcnt,bmi")))
#define QUORVANDEL_AVX512 \
    __attribute__((target("avx2,popcnt,bmi,avx512f,avx512bw,avx512vl,avx512dq,avx512cd")))
// The kernels' intrinsics. GCC 12's AVX-512 ones warn of their own placeholders.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

namespace platform {

// The levels of processor-specific code, each running the ones below it too.
enum class Isa { PORTABLE, AVX2, AVX512 };

// The highest level whose every feature the processor and the system run,
// limited by the setting of QUORVANDEL_ISA in the environment (isaAllowed);
// PORTABLE where no kernels are built. Both are read on the first call only.
Isa isa();
// The level a setting of QUORVANDEL_ISA leaves of best: "portable", "avx2"
// or "avx512" caps it there; unset or empty leaves it; anything else gives
// PORTABLE, so that a misspelt setting never runs more than was asked for.
Isa isaAllowed(const char* setting, Isa best);

}  // namespace platform

// For the few small functions of the innermost loops that compilers would
// otherwise leave as calls.
#if defined(__GNUC__)
#define QUORVANDEL_ALWAYS_INLINE __attribute__((always_inline)) inline
#elif defined(_MSC_VER)
#define QUORVANDEL_ALWAYS_INLINE __forceinline
#else
#define QUORVANDEL_ALWAYS_INLINE inline
#endif

#endif
