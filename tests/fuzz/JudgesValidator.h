// The judges' validator, its one file compiled as it ships, in a namespace
// of its own beside the program's reader: its verdict on the bytes at data.
#ifndef QUORVANDEL_JUDGES_VALIDATOR_H
#define QUORVANDEL_JUDGES_VALIDATOR_H

#include <cstddef>

struct JudgesVerdict {
    bool valid;
    int readError;
    long long line, column;
    char message[256];
};

// Read through a stream, and held to LF, as the validator reads its
// standard input.
JudgesVerdict judgesVerdict(const char* data, std::size_t size);

#endif
