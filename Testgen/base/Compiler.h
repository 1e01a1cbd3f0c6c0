// Marks for the compilers every build of ours uses, and nothing where another
// compiler would not know them.
#ifndef QUORVANDEL_COMPILER_H
#define QUORVANDEL_COMPILER_H

// Marks a function that takes a printf format as argument f and its
// arguments from argument a on, so that compilers check its calls.
#if defined(__GNUC__)
#define QUORVANDEL_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define QUORVANDEL_PRINTF(f, a)
#endif

// For the few small functions of the innermost loops that compilers would
// otherwise leave as calls.
#if defined(__GNUC__)
#define QUORVANDEL_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define QUORVANDEL_ALWAYS_INLINE inline
#endif

#endif
