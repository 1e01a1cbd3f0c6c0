// libFuzzer target for the test reader and the validator on top of it. The
// same bytes are read twice, from memory and through a stream in tiny blocks,
// and must get the same verdict at a position inside the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TestReader.h"
#include "Validate.h"

namespace {

struct Verdict {
    bool valid;
    long long line, column;
    std::string message;
};

Verdict validate()
{
    const bool valid = validateTest();
    return {valid, valid ? 0 : readerLine(), valid ? 0 : readerColumn(), valid ? "" : readerMessage()};
}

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
    const char* bytes = reinterpret_cast<const char*>(data);
    readerStartMemory(bytes, size);
    const Verdict fromMemory = validate();

    std::FILE* f = fmemopen(const_cast<char*>(bytes), size, "rb");
    if (f == nullptr) return 0;  // fmemopen refuses size 0 on some C libraries
    readerStart(f);
    const Verdict fromStream = validate();
    check(readerError() == 0, "a read error from memory");
    std::fclose(f);

    check(fromMemory.valid == fromStream.valid && fromMemory.line == fromStream.line &&
              fromMemory.column == fromStream.column && fromMemory.message == fromStream.message,
          "memory and stream disagree");
    if (!fromMemory.valid) {
        long long lines = 1;
        for (std::size_t i = 0; i < size; ++i) lines += bytes[i] == '\n';
        check(fromMemory.line >= 1 && fromMemory.line <= lines, "line outside the input");
        check(fromMemory.column >= 1 && fromMemory.column <= static_cast<long long>(size) + 1,
              "column outside the input");
        check(!fromMemory.message.empty(), "no message");
    }
    return 0;
}
