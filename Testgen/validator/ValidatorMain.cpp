// The judges' validator: the test on standard input checked as
// `quorvandel-testgen --validate --line-ends=lf -` checks it, as the
// layouts that ship it hold their tests to LF. Exit 42 if it is valid; 43,
// with its first problem on standard output as --validate prints it, if it
// is not; 1 if it cannot be read. Its arguments, which judges pass, are
// ignored.
#include <cstdio>

#include "format/Reader.h"
#include "validator/StandardInput.h"

namespace {

// Its block is too large for the stack.
TestReader reader;

}  // namespace

int main()
{
    switch (checkStandardInput(reader, true)) {
        case Verdict::VALID:
            return 42;
        case Verdict::INVALID:
            std::printf("-:%lld:%lld: %s\n", readerLine(reader), readerColumn(reader), readerMessage(reader));
            return std::fflush(stdout) == 0 ? 43 : 1;
        case Verdict::UNREADABLE:
            break;
    }
    return 1;
}
