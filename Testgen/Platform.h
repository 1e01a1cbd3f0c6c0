// The platform layer: the original runtime's rand, reproduced so that it is
// the same everywhere, and all that does differ between platforms (the
// text-mode open flag here; signals and file calls in Platform.cpp), so that
// the rest of the program is one code path.
#ifndef QUORVANDEL_PLATFORM_H
#define QUORVANDEL_PLATFORM_H

#include <cstdint>
#include <cstring>

namespace platform {

// The host's own rand differs between runtimes (glibc's gives other numbers),
// so the original runtime's generator is reproduced here: a 32-bit LCG whose
// output is bits 16 to 30 of the state. Inline because it sits in the
// innermost loop of every test. The 32-bit state is held in a 64-bit
// variable only so that it cannot alias the int tables being filled, which
// lets the compiler keep it in a register through a whole fill.
inline std::uint64_t randState = 0;

constexpr std::uint64_t RAND_MUL = 214013u;
constexpr std::uint64_t RAND_ADD = 2531011u;
constexpr std::uint64_t RAND_MASK = 0xFFFFFFFFu;

inline void srand(unsigned int seed) { randState = seed; }

inline int randOutput(std::uint64_t state) { return static_cast<int>((state >> 16) & 0x7FFFu); }

inline int rand()
{
    randState = (randState * RAND_MUL + RAND_ADD) & RAND_MASK;
    return randOutput(randState);
}

// The step taken j times is again a step of the same kind:
// s -> s * randJumpMul(j) + randJumpAdd(j), mod 2^32. So the states j steps
// ahead, for several j, can be computed from the current one side by side.
constexpr std::uint32_t randJumpMul(int j)
{
    std::uint64_t m = 1;
    for (int i = 0; i < j; ++i) m = (m * RAND_MUL) & RAND_MASK;
    return static_cast<std::uint32_t>(m);
}
constexpr std::uint32_t randJumpAdd(int j)
{
    std::uint64_t c = 0;
    for (int i = 0; i < j; ++i) c = (c * RAND_MUL + RAND_ADD) & RAND_MASK;
    return static_cast<std::uint32_t>(c);
}

// The next three values of rand(), as three calls give them. Each of the
// three states is reached from the current one by a step of its own, so
// they need not wait for each other: a third of the latency of three calls.
// The first two states are left unmasked: the output bits do not depend on
// the bits above 32.
constexpr std::uint64_t RAND_MUL2 = randJumpMul(2);
constexpr std::uint64_t RAND_ADD2 = randJumpAdd(2);
constexpr std::uint64_t RAND_MUL3 = randJumpMul(3);
constexpr std::uint64_t RAND_ADD3 = randJumpAdd(3);

inline void rand3(int& r1, int& r2, int& r3)
{
    const std::uint64_t s = randState;
    r1 = randOutput(s * RAND_MUL + RAND_ADD);
    r2 = randOutput(s * RAND_MUL2 + RAND_ADD2);
    randState = (s * RAND_MUL3 + RAND_ADD3) & RAND_MASK;
    r3 = randOutput(randState);
}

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

// Text mode, so that a newline becomes the platform's line ending. The "t"
// forces it on Windows even where the default mode was set to binary; ISO C
// knows only "w", which is text mode already.
#ifdef _WIN32
inline const char TEXT_WRITE_MODE[] = "wt";
#else
inline const char TEXT_WRITE_MODE[] = "w";
#endif

// Calls cleanup and then dies by the signal on SIGINT, SIGTERM, SIGHUP and
// SIGPIPE (Windows: SIGINT, SIGTERM, SIGBREAK), and ignores SIGXFSZ. Where
// the handler runs on a thread of its own (Windows), it only records the
// signal: pendingStopSignal tells it, and the main thread must clean up and
// call dieBySignal. cleanup must be async-signal-safe.
void catchStopSignals(void (*cleanup)());
int pendingStopSignal();
[[noreturn]] void dieBySignal(int sig);

// File calls returning 0 or the errno of the failure. removeFile never
// removes a folder and is async-signal-safe; replaceFile renames over an
// existing file, where Windows needs the old one removed first.
int removeFile(const char* name);
int replaceFile(const char* from, const char* to);
// Calls visit with the name of every entry of folder dir; 0 or errno.
int forEachFile(const char* dir, void (*visit)(const char* name, void* context), void* context);

long processId();
bool processAlive(long pid);

}  // namespace platform

// Marks a function definition to be compiled for AVX2 beside the portable
// version, the loader choosing by the processor; only where the tools
// support that (GCC's target_clones over ifunc, x86-64 Linux), and not in a
// portable-only build. Not with Clang: Clang 14 builds such a function, but
// a call from another file ends up not running it.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(QUORVANDEL_PORTABLE)
#define QUORVANDEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUORVANDEL_CLONES
#endif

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
