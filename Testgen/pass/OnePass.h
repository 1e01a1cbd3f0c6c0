// A random test made and written in one pass: each chunk of rows drawn into
// the store, checked and formatted while it is in the first-level cache,
// instead of the whole test drawn first and then read back from memory twice.
#ifndef QUORVANDEL_ONE_PASS_H
#define QUORVANDEL_ONE_PASS_H

#include <cstddef>
#include <cstdint>

#include "core/Limits.h"
#include "core/LineEnd.h"
#include "core/Store.h"
#include "pass/Formatter.h"

// genTest(n_, k_, q_), checkTest and putTest(sink, ends): the same
// store and generator state after it, and the same bytes or the same report
// of the first broken limit. After a broken limit of a coordinate, or a
// refused block, the rest of the test is only drawn; after broken sizes
// (never the plan's) nothing is drawn. A broken limit may come after some of
// the bytes were handed on.
Made genAndPutTest(int n_, int k_, int q_, BlockSink sink, LineEnd ends);

// What a thread of its own makes a test with, sharing nothing: the
// generator's state, the block the bytes go through (at least
// MIN_BLOCK_ROOM), and the report of a broken limit, left for the caller
// to say.
struct OwnPass {
    std::uint64_t rand;
    char* block;
    std::size_t blockSize;
    char message[LIMIT_MESSAGE_ROOM];
};
// The passes of the threads that make tests, each with its block: one a
// thread, numbered from 0, at most one for each test after the sample.
constexpr int MAX_OWN_PASSES = numTests;
OwnPass& ownPass(int number);
// Test test of the plan, 1 to numTests, made and handed on as
// makeAndPutTest makes it after seekTest(test), the same bytes and the same
// broken limit, but from pass alone: neither the store nor the generator's
// one state is touched.
Made putPlanTestOwn(OwnPass& pass, int test, BlockSink sink, LineEnd ends);

#endif
