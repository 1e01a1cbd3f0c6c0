#include "modes/ListPlan.h"

#include <atomic>
#include <cstdio>

#include "QuorvandelTestgen.h"
#include "hash/Sha256.h"
#include "pass/OnePass.h"
#include "pass/PlanOnThreads.h"
#include "platform/Platform.h"

namespace {

// A test's file as the table has it: its bytes counted and hashed.
struct Hashed {
    Sha256 hash;
    long long bytes;
};

void startHashed(Hashed& h)
{
    sha256Start(h.hash);
    h.bytes = 0;
}

// A sink that counts and hashes into h.
auto hashInto(Hashed& h)
{
    return [&h](const char* data, std::size_t len) {
        sha256Add(h.hash, data, len);
        h.bytes += static_cast<long long>(len);
        return true;
    };
}

void printRow(int test, const PlanRow& sizes, Hashed& h, const Layout& layout)
{
    char hex[65];
    sha256Hex(h.hash, hex);
    char name[FILE_NAME_ROOM], path[LAYOUT_PATH_ROOM];
    layoutPath(layout, testPlace(layout, test, name), name, path);
    std::printf("%d\t%s\t%d\t%d\t%d\t%d\t%lld\t%s\n", test, path, sizes.n, sizes.k, sizes.q,
                sizes.n + sizes.q + 2, h.bytes, hex);
}

// Makes the test into the store, as the walk of the plan makes it, and
// hashes it into h; false after a broken limit, reported.
bool hashStoreTest(int test, LineEnd ends, Hashed& h)
{
    makeTest(test);
    if (!checkTest()) return false;
    startHashed(h);
    auto add = hashInto(h);
    putTest(add, ends);
    return true;
}

// Makes the test and prints its row.
bool listTest(int test, LineEnd ends, const Layout& layout)
{
    Hashed h;
    if (!hashStoreTest(test, ends, h)) return false;
    printRow(test, PlanRow{n, k, q}, h, layout);
    return true;
}

// The rows on threads, each test made from its own pass, printed in turn.
bool listOnThreads(LineEnd ends, const Layout& layout, int threads)
{
    static Hashed hashed[numTests + 1];
    PlanRow sample = {};
    auto begin = [](int) { return true; };
    // The sample through the store, as the walk of the plan makes it.
    auto makeSample = [&]() {
        if (!hashStoreTest(0, ends, hashed[0])) return Made::BROKEN_LIMIT;
        sample = PlanRow{n, k, q};
        return Made::PUT;
    };
    auto make = [&](int test, OwnPass& pass, int, const std::atomic<bool>&) {
        startHashed(hashed[test]);
        auto add = hashInto(hashed[test]);
        return putPlanTestOwn(pass, test, add, ends);
    };
    auto take = [&](int test, Made made) {
        if (made != Made::PUT) return false;
        printRow(test, test == 0 ? sample : PLAN[test], hashed[test], layout);
        return true;
    };
    return walkPlanOnThreads(PlanOnThreads{threads, begin, makeSample, make, take});
}

}  // namespace

int listPlan(LineEnd ends, const Layout& layout, int threads)
{
    // A table for programs, as sha256sum's output is: LF lines everywhere.
    platform::setBinaryMode(stdout);
    std::printf("test\tfile\tn\tk\tq\tlines\tbytes\tsha256\n");
    if (threads > 1) return listOnThreads(ends, layout, threads) ? 0 : 1;
    return walkPlan([ends, &layout](int test) { return listTest(test, ends, layout); }) ? 0 : 1;
}
