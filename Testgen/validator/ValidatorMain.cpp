// The judges' validator: the test on standard input checked as
// `quorvandel-testgen --validate --line-ends=lf -` checks it, as the
// layouts that ship it hold their tests to LF. Exit 42 if it is valid; 43,
// with its first problem on standard output as --validate prints it, if it
// is not; 1 if it cannot be read. Its arguments, which judges pass, are
// ignored.
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "format/InputFormat.h"
#include "format/Reader.h"

namespace {

// Its block is too large for the stack.
TestReader reader;

}  // namespace

int main()
{
#ifdef _WIN32
    // Its bytes as they are, CR LF and all.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    readerStart(reader, stdin);
    readerAskEnds(reader, LineEnd::LF);
    const bool valid = validateTest(reader);
    if (readerError(reader) != 0) {
        std::fprintf(stderr, "cannot read -: %s\n", std::strerror(readerError(reader)));
        return 1;
    }
    if (valid) return 42;
    std::printf("-:%lld:%lld: %s\n", readerLine(reader), readerColumn(reader), readerMessage(reader));
    return std::fflush(stdout) == 0 ? 43 : 1;
}
