// libFuzzer target for the test reader and the validator on top of it. The
// same bytes are read side by side, from memory and through a stream in tiny
// blocks: after every step of the format both readers must agree, and the
// verdict must be the validator's, at a position inside the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MemoryReader.h"
#include "format/InputFormat.h"
#include "format/Reader.h"

namespace {

TestReader fromMemory, fromStream, whole;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool agree(const TestReader& a, const TestReader& b)
{
    if (a.failed != b.failed || a.line != b.line) return false;
    return !a.failed || (readerLine(a) == readerLine(b) && readerColumn(a) == readerColumn(b) &&
                         std::strcmp(readerMessage(a), readerMessage(b)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    std::FILE* f = fmemopen(const_cast<char*>(bytes), size, "rb");
    if (f == nullptr) return 0;  // fmemopen refuses size 0 on some C libraries
    readerStartMemory(fromMemory, bytes, size);
    readerStart(fromStream, f);
    TestSizes one = {0, 0, 0}, two = {0, 0, 0};
    bool valid = true;
    // The validator's own steps, on both readers.
    for (int s = 0; s < VALIDATE_STEPS && valid; ++s) {
        const bool a = validateStep(fromMemory, s, one);
        const bool b = validateStep(fromStream, s, two);
        check(a == b && agree(fromMemory, fromStream), "memory and stream disagree");
        check(one.n == two.n && one.k == two.k && one.q == two.q, "memory and stream read other sizes");
        valid = a;
    }
    check(readerError(fromStream) == 0, "a read error from memory");
    std::fclose(f);

    readerStartMemory(whole, bytes, size);
    check(validateTest(whole) == valid && agree(whole, fromMemory), "the steps and the validator disagree");
    if (!valid) {
        long long lines = 1;
        for (std::size_t i = 0; i < size; ++i) lines += bytes[i] == '\n';
        check(readerLine(fromMemory) >= 1 && readerLine(fromMemory) <= lines, "line outside the input");
        check(readerColumn(fromMemory) >= 1 && readerColumn(fromMemory) <= static_cast<long long>(size) + 1,
              "column outside the input");
        check(readerMessage(fromMemory)[0] != '\0', "no message");
    }
    return 0;
}
