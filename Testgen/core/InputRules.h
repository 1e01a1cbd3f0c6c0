// The task's limits as the rules of its input: the generator's checks and
// the input format's (the judges' validator's too) stand on these, so that
// a bound, a name and the message of a value outside them stand once.
#ifndef QUORVANDEL_INPUT_RULES_H
#define QUORVANDEL_INPUT_RULES_H

#include <cstddef>
#include <cstdio>

#include "core/Limits.h"

struct InputRule {
    const char* what;  // where the number is missing: "expected what"
    const char* name;  // in the range message
    int lo, hi;
};

constexpr InputRule N_RULE = {"n", "n", 1, MAX};
constexpr InputRule K_RULE = {"k", "k", 1, DIM};
constexpr InputRule Q_RULE = {"q", "q", 1, MAX};
constexpr InputRule COORD_RULE = {"a coordinate", "coordinates", MIN_COORD, MAX_COORD};

constexpr bool ruleHolds(const InputRule& rule, long long v) { return v >= rule.lo && v <= rule.hi; }

// "name should be in [lo, hi], but is v.", with no line end: the
// generator's checks add one on standard error, the reader puts the
// problem's position before it.
inline void rangeMessage(char* out, std::size_t size, const InputRule& rule, long long v)
{
    std::snprintf(out, size, "%s should be in [%d, %d], but is %lld.", rule.name, rule.lo, rule.hi, v);
}

#endif
