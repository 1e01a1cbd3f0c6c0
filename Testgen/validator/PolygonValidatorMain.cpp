// Polygon's validator: the test on standard input checked as
// `quorvandel-testgen --validate -` checks it. Exit 0 if it is valid; 1,
// with its first problem on standard error as --validate prints it, if it
// is not; 2 if it cannot be read. Its arguments (--testset, --group) are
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
    const bool valid = validateTest(reader);
    if (readerError(reader) != 0) {
        std::fprintf(stderr, "cannot read -: %s\n", std::strerror(readerError(reader)));
        return 2;
    }
    if (valid) return 0;
    std::fprintf(stderr, "-:%lld:%lld: %s\n", readerLine(reader), readerColumn(reader),
                 readerMessage(reader));
    return 1;
}
