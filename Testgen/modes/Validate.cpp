#include "modes/Validate.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/InputFormat.h"
#include "format/Reader.h"
#include "io/Report.h"
#include "platform/Platform.h"

namespace {

// One file at a time; its block is too large for the stack.
TestReader reader;

}  // namespace

int validateFiles(int count, char* const* names, bool quiet, const LineEnd* asked)
{
    int status = 0;
    int valid = 0;
    for (int i = 0; i < count; ++i) {
        // "-" is standard input, read as bytes like a file.
        const bool isStdin = std::strcmp(names[i], "-") == 0;
        if (isStdin) platform::setBinaryMode(stdin);
        std::FILE* f = isStdin ? stdin : std::fopen(names[i], "rb");
        if (f == nullptr) {
            sayError(errno, "cannot read %s", names[i]);
            status = 2;
            continue;
        }
        TestReader& r = reader;
        readerStart(r, f);
        if (asked != nullptr) readerAskEnds(r, *asked);
        const bool ok = validateTest(r);
        if (!isStdin) std::fclose(f);
        if (readerError(r) != 0) {
            sayError(readerError(r), "cannot read %s", names[i]);
            status = 2;
        } else if (ok) {
            ++valid;
        } else {
            std::printf("%s:%lld:%lld: %s\n", names[i], readerLine(r), readerColumn(r), readerMessage(r));
            if (status == 0) status = 1;
        }
    }
    if (!quiet || valid < count)
        std::printf("%d of %d %s valid\n", valid, count, count == 1 ? "file" : "files");
    return status;
}
