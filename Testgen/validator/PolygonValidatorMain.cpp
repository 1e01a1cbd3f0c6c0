// Polygon's validator: the test on standard input checked as
// `quorvandel-testgen --validate -` checks it. Exit 0 if it is valid; 1,
// with its first problem on standard error as --validate prints it, if it
// is not; 2 if it cannot be read. Its arguments (--testset, --group) are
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
    switch (checkStandardInput(reader, false)) {
        case Verdict::VALID:
            return 0;
        case Verdict::INVALID:
            std::fprintf(stderr, "-:%lld:%lld: %s\n", readerLine(reader), readerColumn(reader),
                         readerMessage(reader));
            return 1;
        case Verdict::UNREADABLE:
            break;
    }
    return 2;
}
