#include "JudgesValidator.h"

// Every standard header the validator's file includes, first: their guards
// keep its own includes of them from landing inside the namespace below.
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace judges {
// Its main is not this program's.
#define main validatorMain
#include "quorvandel-validator.cpp"
#undef main

TestReader reader;
}  // namespace judges

JudgesVerdict judgesVerdict(const char* data, std::size_t size)
{
    JudgesVerdict v = {true, 0, 0, 0, ""};
    std::FILE* f = fmemopen(const_cast<char*>(data), size, "rb");
    if (f == nullptr) {
        v.readError = errno != 0 ? errno : EIO;
        return v;
    }
    judges::readerStart(judges::reader, f);
    // As the validator's main reads its input.
    judges::readerAskEnds(judges::reader, judges::LineEnd::LF);
    v.valid = judges::validateTest(judges::reader);
    v.readError = judges::readerError(judges::reader);
    if (!v.valid) {
        v.line = judges::readerLine(judges::reader);
        v.column = judges::readerColumn(judges::reader);
        std::snprintf(v.message, sizeof v.message, "%s", judges::readerMessage(judges::reader));
    }
    std::fclose(f);
    return v;
}
