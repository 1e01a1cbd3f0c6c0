// Bytes handed on a block at a time, and what became of it: how a file's
// producer (the formatter, a test made while it is written) and its
// consumer (a file written, a hash, a comparison) meet without knowing each
// other.
#ifndef QUORVANDEL_BLOCK_SINK_H
#define QUORVANDEL_BLOCK_SINK_H

#include <cstddef>

#include "base/FunctionRef.h"

// Takes the next block of a file's bytes, whole lines; returns false to stop.
using BlockSink = FunctionRef<bool(const char* data, std::size_t len)>;

// What became of a file's bytes: all handed on, refused by the sink, or
// stopped by the producer at a broken limit, reported.
enum class Made { PUT, REFUSED, BROKEN_LIMIT };

// Hands on a file's bytes to sink.
using Producer = FunctionRef<Made(BlockSink sink)>;

#endif
