#include "Validate.h"

#include <cerrno>
#include <cstring>

#include "Limits.h"
#include "TestReader.h"

bool validateTest()
{
    int n = 0, k = 0, q = 0;
    return readNumber("n", "n", 1, MAX, n) && readSpace() && readNumber("k", "k", 1, DIM, k) && readLineEnd() &&
           readRows("a coordinate", "coordinates", MIN_COORD, MAX_COORD, k, n) &&
           readNumber("q", "q", 1, MAX, q) && readLineEnd() &&
           readRows("a coordinate", "coordinates", MIN_COORD, MAX_COORD, k, q) && readEnd();
}

int validateFiles(int count, char* const* names)
{
    int status = 0;
    int valid = 0;
    for (int i = 0; i < count; ++i) {
        std::FILE* f = std::fopen(names[i], "rb");
        if (f == nullptr) {
            std::fprintf(stderr, "quorvandel-testgen: cannot read %s: %s\n", names[i], std::strerror(errno));
            status = 2;
            continue;
        }
        readerStart(f);
        const bool ok = validateTest();
        std::fclose(f);
        if (readerError() != 0) {
            std::fprintf(stderr, "quorvandel-testgen: cannot read %s: %s\n", names[i],
                         std::strerror(readerError()));
            status = 2;
        } else if (ok) {
            ++valid;
        } else {
            std::printf("%s:%lld:%lld: %s\n", names[i], readerLine(), readerColumn(), readerMessage());
            if (status == 0) status = 1;
        }
    }
    std::printf("%d of %d files valid\n", valid, count);
    return status;
}
