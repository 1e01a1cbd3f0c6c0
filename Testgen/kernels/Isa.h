// The processor's level of kernels, asked once, and the marks that compile
// a kernel for a level.
#ifndef QUORVANDEL_ISA_H
#define QUORVANDEL_ISA_H

#include <cstdlib>
#include <cstring>

// Where the code for a processor is chosen when the program runs: x86 with
// GCC or Clang, not in a portable-only build. A kernel is a function
// compiled for a level (QUORVANDEL_AVX2, QUORVANDEL_AVX512: every feature it
// may use), called only when cpu::isa() reaches that level; the SHA
// extensions' kernel (QUORVANDEL_SHA) only when cpu::hasSha() says so.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(QUORVANDEL_PORTABLE)
#define QUORVANDEL_X86_KERNELS
#define QUORVANDEL_AVX2 __attribute__((target("avx2,popcnt,bmi")))
#define QUORVANDEL_AVX512 \
    __attribute__((target("avx2,popcnt,bmi,avx512f,avx512bw,avx512vl,avx512dq,avx512cd")))
#define QUORVANDEL_SHA __attribute__((target("sha,sse4.1,ssse3")))
#include <cpuid.h>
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

namespace cpu {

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
// Whether the processor has the SHA extensions and the SSSE3 and SSE4.1
// shuffles and blends that go with them, and QUORVANDEL_ISA allows more
// than the portable code. Asked of the processor every time, some hundred
// cycles (more in a virtual machine, where cpuid traps): once for a whole
// hash, not for each block.
bool hasSha();

// What isa answers; -1 until it is first asked. A variable, not a static of
// the function, whose guard would bring in the C++ runtime's library.
inline int isaLevel = -1;

inline Isa isaAllowed(const char* setting, Isa best)
{
    if (setting == nullptr || *setting == '\0') return best;
    Isa cap = Isa::PORTABLE;
    if (std::strcmp(setting, "avx2") == 0) cap = Isa::AVX2;
    if (std::strcmp(setting, "avx512") == 0) cap = Isa::AVX512;
    return cap < best ? cap : best;
}

// Each feature that the level's kernels are built with (above). The
// runtime's answers include whether the system saves the registers.
inline Isa processorIsa()
{
#ifdef QUORVANDEL_X86_KERNELS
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

inline Isa isa()
{
    if (isaLevel < 0) isaLevel = static_cast<int>(isaAllowed(std::getenv("QUORVANDEL_ISA"), processorIsa()));
    return static_cast<Isa>(isaLevel);
}

inline bool hasSha()
{
#ifdef QUORVANDEL_X86_KERNELS
    // Clang 14's __builtin_cpu_supports does not know "sha".
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (isa() == Isa::PORTABLE || __get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSSE3) == 0 ||
        (c & bit_SSE4_1) == 0)
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_SHA) != 0;
#else
    return false;
#endif
}

}  // namespace cpu

#endif
