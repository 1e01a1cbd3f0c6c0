// What both validators do before they say their verdict: the test on
// standard input, read as bytes, checked as --validate - checks it.
#ifndef QUORVANDEL_STANDARD_INPUT_H
#define QUORVANDEL_STANDARD_INPUT_H

#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "format/InputFormat.h"
#include "format/Reader.h"

enum class Verdict { VALID, INVALID, UNREADABLE };

// Checks standard input with r, held to LF with lfOnly; a read error is
// said on standard error, the first problem left in r.
inline Verdict checkStandardInput(TestReader& r, bool lfOnly)
{
#ifdef _WIN32
    // Its bytes as they are, CR LF and all.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    readerStart(r, stdin);
    if (lfOnly) readerAskEnds(r, LineEnd::LF);
    const bool valid = validateTest(r);
    if (readerError(r) != 0) {
        std::fprintf(stderr, "cannot read -: %s\n", std::strerror(readerError(r)));
        return Verdict::UNREADABLE;
    }
    return valid ? Verdict::VALID : Verdict::INVALID;
}

#endif
