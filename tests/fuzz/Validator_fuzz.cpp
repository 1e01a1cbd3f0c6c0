// libFuzzer target that holds the judges' validator, compiled from the one
// file that ships, against the program's own reader (its kernels, its
// memory path): the same verdict, and for an invalid input the same line,
// column and message, on every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "JudgesValidator.h"
#include "MemoryReader.h"
#include "format/InputFormat.h"
#include "format/Reader.h"

namespace {

TestReader program;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // fmemopen refuses size 0 on some C libraries; the empty input is in the corpus's tests.
    if (size == 0) return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const JudgesVerdict judges = judgesVerdict(bytes, size);
    check(judges.readError == 0, "the validator could not read memory");
    readerStartMemory(program, bytes, size);
    readerAskEnds(program, LineEnd::LF);
    const bool valid = validateTest(program);
    check(judges.valid == valid, "the validator and the program disagree on the verdict");
    if (!valid) {
        check(judges.line == readerLine(program) && judges.column == readerColumn(program),
              "the validator and the program place the problem apart");
        check(std::strcmp(judges.message, readerMessage(program)) == 0,
              "the validator and the program say the problem otherwise");
    }
    return 0;
}
