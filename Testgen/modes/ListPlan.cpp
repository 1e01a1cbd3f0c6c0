#include "modes/ListPlan.h"

#include <cstdio>

#include "QuorvandelTestgen.h"
#include "hash/Sha256.h"
#include "platform/Platform.h"

namespace {

// Makes the test and prints its row.
bool listTest(int test, LineEnd ends, const Layout& layout)
{
    makeTest(test);
    if (!checkTest()) return false;
    Sha256 hash;
    sha256Start(hash);
    long long bytes = 0;
    auto add = [&](const char* data, std::size_t len) {
        sha256Add(hash, data, len);
        bytes += static_cast<long long>(len);
        return true;
    };
    putTest(add, ends);
    char hex[65];
    sha256Hex(hash, hex);
    char name[FILE_NAME_ROOM], path[LAYOUT_PATH_ROOM];
    layoutPath(layout, testPlace(layout, test, name), name, path);
    std::printf("%d\t%s\t%d\t%d\t%d\t%d\t%lld\t%s\n", test, path, n, k, q, n + q + 2, bytes, hex);
    return true;
}

}  // namespace

int listPlan(LineEnd ends, const Layout& layout)
{
    // A table for programs, as sha256sum's output is: LF lines everywhere.
    platform::setBinaryMode(stdout);
    std::printf("test\tfile\tn\tk\tq\tlines\tbytes\tsha256\n");
    return walkPlan([ends, &layout](int test) { return listTest(test, ends, layout); }) ? 0 : 1;
}
