// libFuzzer target for the test reader and the validator on top of it. The
// same bytes are read side by side, from memory and through a stream in tiny
// blocks: after every step of the format both readers must agree, and the
// verdict must be the validator's, at a position inside the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Limits.h"
#include "TestReader.h"
#include "Validate.h"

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

// The steps of the format, as the validator takes them, on reader r.
bool step(TestReader& r, int s, int& n, int& k, int& q)
{
    switch (s) {
        case 0:
            return readNumber(r, "n", "n", 1, MAX, n);
        case 1:
            return readSpace(r);
        case 2:
            return readNumber(r, "k", "k", 1, DIM, k);
        case 3:
        case 6:
            return readLineEnd(r);
        case 4:
            return readRows(r, "a coordinate", "coordinates", MIN_COORD, MAX_COORD, k, n);
        case 5:
            return readNumber(r, "q", "q", 1, MAX, q);
        case 7:
            return readRows(r, "a coordinate", "coordinates", MIN_COORD, MAX_COORD, k, q);
        default:
            return readEnd(r);
    }
}
const int STEPS = 9;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    std::FILE* f = fmemopen(const_cast<char*>(bytes), size, "rb");
    if (f == nullptr) return 0;  // fmemopen refuses size 0 on some C libraries
    readerStartMemory(fromMemory, bytes, size);
    readerStart(fromStream, f);
    int n1 = 0, k1 = 0, q1 = 0, n2 = 0, k2 = 0, q2 = 0;
    bool valid = true;
    for (int s = 0; s < STEPS && valid; ++s) {
        const bool a = step(fromMemory, s, n1, k1, q1);
        const bool b = step(fromStream, s, n2, k2, q2);
        check(a == b && agree(fromMemory, fromStream), "memory and stream disagree");
        check(n1 == n2 && k1 == k2 && q1 == q2, "memory and stream read other sizes");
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
