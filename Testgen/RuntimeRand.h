// The original runtime's pseudo-random generator, reproduced so that it is
// the same everywhere: the host's own rand differs between runtimes (glibc's
// gives other numbers). A 32-bit LCG whose output is bits 16 to 30 of the
// state, and its jump-ahead.
#ifndef QUORVANDEL_RUNTIME_RAND_H
#define QUORVANDEL_RUNTIME_RAND_H

#include <cstdint>

namespace runtime {

// Inline because it sits in the innermost loop of every test. The 32-bit
// state is held in a 64-bit variable only so that it cannot alias the int
// tables being filled, which lets the compiler keep it in a register
// through a whole fill.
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

}  // namespace runtime

#endif
