#include "ListPlan.h"

#include <cstdio>

#include "QuorvandelTestgen.h"
#include "Sha256.h"

namespace {

struct Tally {
    Sha256 hash;
    long long bytes;
};

bool addBlock(void* context, const char* data, std::size_t len)
{
    Tally& t = *static_cast<Tally*>(context);
    sha256Add(t.hash, data, len);
    t.bytes += static_cast<long long>(len);
    return true;
}

// Makes the test and prints its row.
bool listTest(int test, void* context)
{
    makeTest(test);
    if (!checkTest()) return false;
    Tally t;
    sha256Start(t.hash);
    t.bytes = 0;
    putTest(addBlock, &t, *static_cast<const LineEnd*>(context));
    char hex[65];
    sha256Hex(t.hash, hex);
    char name[32];
    testFileName(test, name);
    std::printf("%d\t%s\t%d\t%d\t%d\t%d\t%lld\t%s\n", test, name, n, k, q, n + q + 2, t.bytes, hex);
    return true;
}

}  // namespace

int listPlan(LineEnd ends)
{
    std::printf("test\tfile\tn\tk\tq\tlines\tbytes\tsha256\n");
    return walkPlan(listTest, &ends) ? 0 : 1;
}
