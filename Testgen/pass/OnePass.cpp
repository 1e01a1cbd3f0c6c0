#include "pass/OnePass.h"

#include "core/RuntimeRand.h"
#include "kernels/Kernels.h"

namespace {

// 256 rows of five numbers, with their words in the formatter, keep within
// the first-level cache; smaller chunks cost more in calls than they save.
const int HOT_ROWS = 256;

// Draws count rows of k coordinates from state, into rows (none: only the
// chunk), as genTest does, checking and formatting each chunk while made is
// PUT: the kernel draws, spreads and scans a chunk in its lanes; only a
// chunk with a value out of range is searched for the first, which is
// reported as checkRule reports into message.
void drawAndPutRows(std::uint64_t& state, int (*rows)[DIM], int count, int k, TestBytes& out, Made& made,
                    char* message)
{
    const auto drawChecked = kernels().drawChecked;
    int chunk[HOT_ROWS * DIM];
    for (int i = 0; i < count; i += HOT_ROWS) {
        const int rowsNow = count - i < HOT_ROWS ? count - i : HOT_ROWS;
        const int* values = nullptr;
        const bool inRange =
            drawChecked(state, rows != nullptr ? rows + i : nullptr, rowsNow, k, chunk, &values);
        if (made != Made::PUT) continue;
        if (!inRange && !checkValues(values, rowsNow * k, message)) {
            made = Made::BROKEN_LIMIT;
        } else if (!putRowValues(out, values, rowsNow, k)) {
            made = Made::REFUSED;
        }
    }
}

// The rows of a test whose first line out has, and the rest of its bytes.
Made drawAndPutTest(std::uint64_t& state, int (*points)[DIM], int (*queries)[DIM], int n_, int k_, int q_,
                    TestBytes& out, char* message)
{
    Made made = Made::PUT;
    drawAndPutRows(state, points, n_, k_, out, made, message);
    if (made == Made::PUT && !putCountLine(out, q_)) made = Made::REFUSED;
    drawAndPutRows(state, queries, q_, k_, out, made, message);
    if (made == Made::PUT && !endTestBytes(out)) made = Made::REFUSED;
    return made;
}

// Each thread's block for the bytes of its test, smaller than the
// formatter's own: several at once share the caches.
const std::size_t OWN_BLOCK = std::size_t{1} << 18;
static_assert(OWN_BLOCK >= MIN_BLOCK_ROOM, "a thread's block is one the formatter takes");
alignas(64) char ownBlocks[MAX_OWN_PASSES][OWN_BLOCK];
OwnPass passes[MAX_OWN_PASSES];

}  // namespace

OwnPass& ownPass(int number)
{
    OwnPass& pass = passes[number];
    pass.block = ownBlocks[number];
    pass.blockSize = OWN_BLOCK;
    return pass;
}

Made genAndPutTest(int n_, int k_, int q_, BlockSink sink, LineEnd ends)
{
    n = n_;
    k = k_;
    q = q_;
    // Sizes beyond the limits are reported, and nothing is handed on.
    if (!checkSizes()) return Made::BROKEN_LIMIT;
    TestBytes out;
    beginTestBytes(out, n, k, ends, sink);
    return drawAndPutTest(runtime::randState, a, b, n, k, q, out, nullptr);
}

Made putPlanTestOwn(OwnPass& pass, int test, BlockSink sink, LineEnd ends)
{
    const PlanRow& p = PLAN[test];
    if (!checkRule(N_RULE, p.n, pass.message) || !checkRule(K_RULE, p.k, pass.message) ||
        !checkRule(Q_RULE, p.q, pass.message))
        return Made::BROKEN_LIMIT;
    pass.rand = runtime::randSkipped(SEED, drawsBefore(test));
    TestBytes out;
    beginTestBytesIn(out, pass.block, pass.blockSize, p.n, p.k, ends, sink);
    return drawAndPutTest(pass.rand, nullptr, nullptr, p.n, p.k, p.q, out, pass.message);
}
