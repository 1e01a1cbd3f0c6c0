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
// s -> s * mul + add, mod 2^32. So the states j steps ahead, for several j,
// can be computed from the current one side by side, and a far state in
// O(log j): the step's powers of two, composed for j's set bits.
struct RandJump {
    std::uint32_t mul, add;
};
constexpr RandJump randJump(std::uint64_t j)
{
    std::uint64_t mul = 1, add = 0;                  // the steps composed so far
    std::uint64_t pMul = RAND_MUL, pAdd = RAND_ADD;  // the step taken 2^bit times
    for (; j != 0; j >>= 1) {
        if ((j & 1) != 0) {
            mul = (mul * pMul) & RAND_MASK;
            add = (add * pMul + pAdd) & RAND_MASK;
        }
        pAdd = (pAdd * pMul + pAdd) & RAND_MASK;
        pMul = (pMul * pMul) & RAND_MASK;
    }
    return {static_cast<std::uint32_t>(mul), static_cast<std::uint32_t>(add)};
}
constexpr std::uint32_t randJumpMul(std::uint64_t j) { return randJump(j).mul; }
constexpr std::uint32_t randJumpAdd(std::uint64_t j) { return randJump(j).add; }

// The state that j steps from state lead to.
inline std::uint64_t randSkipped(std::uint64_t state, std::uint64_t j)
{
    const RandJump step = randJump(j);
    return (state * step.mul + step.add) & RAND_MASK;
}

// Moves the generator on by j steps, as j calls of rand would.
inline void randSkip(std::uint64_t j) { randState = randSkipped(randState, j); }

// The next three values of rand(), as three calls give them. Each of the
// three states is reached from the current one by a step of its own, so
// they need not wait for each other: a third of the latency of three calls.
// The first two states are left unmasked: the output bits do not depend on
// the bits above 32.
constexpr std::uint64_t RAND_MUL2 = randJumpMul(2);
constexpr std::uint64_t RAND_ADD2 = randJumpAdd(2);
constexpr std::uint64_t RAND_MUL3 = randJumpMul(3);
constexpr std::uint64_t RAND_ADD3 = randJumpAdd(3);

// The same from a generator state of the caller's (a thread's own).
inline void rand3(std::uint64_t& state, int& r1, int& r2, int& r3)
{
    const std::uint64_t s = state;
    r1 = randOutput(s * RAND_MUL + RAND_ADD);
    r2 = randOutput(s * RAND_MUL2 + RAND_ADD2);
    state = (s * RAND_MUL3 + RAND_ADD3) & RAND_MASK;
    r3 = randOutput(state);
}

inline void rand3(int& r1, int& r2, int& r3) { rand3(randState, r1, r2, r3); }

}  // namespace runtime

#endif
