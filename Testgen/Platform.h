// Everything that differs between the original Windows build and the others
// lives here, so that the rest of the generator is one code path.
#ifndef QUORVANDEL_PLATFORM_H
#define QUORVANDEL_PLATFORM_H

#include <cstdint>

namespace platform {

// The host's own rand differs between runtimes (glibc's gives other numbers),
// so the original runtime's generator is reproduced here: a 32-bit LCG whose
// output is bits 16 to 30 of the state. Inline because it sits in the
// innermost loop of every test.
inline std::uint32_t randState = 0;

inline void srand(unsigned int seed) { randState = seed; }

inline int rand()
{
    randState = randState * 214013u + 2531011u;
    return static_cast<int>((randState >> 16) & 0x7FFFu);
}

// Text mode, so that a newline becomes the platform's line ending. The "t"
// forces it on Windows even where the default mode was set to binary; ISO C
// knows only "w", which is text mode already.
#ifdef _WIN32
inline const char TEXT_WRITE_MODE[] = "wt";
#else
inline const char TEXT_WRITE_MODE[] = "w";
#endif

}  // namespace platform

#endif
