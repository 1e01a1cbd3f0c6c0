#include "pass/OnePass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LimitCases.h"
#include "QuorvandelTestgen.h"
#include "TempFolder.h"
#include "core/RuntimeRand.h"

namespace {

const int SENTINEL = 12345;

// The bytes handed on, and the block at which to refuse (none below 0).
struct Collected {
    std::string bytes;
    int blocks = 0;
    int refuseAt = -1;
    // Takes the next block: the sink.
    bool operator()(const char* data, std::size_t len)
    {
        if (blocks++ == refuseAt) return false;
        bytes.append(data, len);
        return true;
    }
};

// All that a test leaves behind: the whole store and the generator.
struct Leftover {
    int n, k, q;
    std::vector<int> a, b;
    std::uint64_t state;
};

Leftover leftover()
{
    return {n,
            k,
            q,
            std::vector<int>(&a[0][0], &a[0][0] + MAX * DIM),
            std::vector<int>(&b[0][0], &b[0][0] + MAX * DIM),
            runtime::randState};
}

::testing::AssertionResult sameLeftover(const Leftover& fused, const Leftover& plain)
{
    if (fused.n != plain.n || fused.k != plain.k || fused.q != plain.q)
        return ::testing::AssertionFailure() << "sizes " << fused.n << " " << fused.k << " " << fused.q;
    if (fused.state != plain.state) return ::testing::AssertionFailure() << "generator state";
    for (int i = 0; i < MAX * DIM; ++i) {
        if (fused.a[i] != plain.a[i])
            return ::testing::AssertionFailure() << "a row " << i / DIM << " col " << i % DIM;
        if (fused.b[i] != plain.b[i])
            return ::testing::AssertionFailure() << "b row " << i / DIM << " col " << i % DIM;
    }
    return ::testing::AssertionSuccess();
}

struct Sizes {
    int n, k, q;
};

// Sizes around the chunk of rows (256) and the formatter's (64), every k.
const Sizes SIZES[] = {
    {1, 1, 1},    {100, 1, 10},   {255, 2, 256}, {257, 3, 511}, {512, 4, 1},
    {1, 5, 1000}, {4099, 5, 300}, {3000, 4, 77}, {MAX, 5, MAX}, {MAX, 2, 70001},
};

TEST(GenAndPutTest, GivesTheBytesStoreAndGeneratorOfGenTestThenPutTest)
{
    for (const LineEnd ends : {LineEnd::LF, LineEnd::CRLF}) {
        for (const Sizes& s : SIZES) {
            SCOPED_TRACE(::testing::Message()
                         << s.n << " " << s.k << " " << s.q << (ends == LineEnd::CRLF ? " CR LF" : ""));
            fillStore(SENTINEL);
            runtime::srand(static_cast<unsigned int>(s.n + s.k + s.q));
            genTest(s.n, s.k, s.q);
            Collected plain;
            ASSERT_TRUE(putTest(plain, ends));
            const Leftover plainLeft = leftover();

            fillStore(SENTINEL);
            runtime::srand(static_cast<unsigned int>(s.n + s.k + s.q));
            Collected fused;
            EXPECT_EQ(genAndPutTest(s.n, s.k, s.q, fused, ends), Made::PUT);
            EXPECT_TRUE(sameBytes(fused.bytes, plain.bytes));
            EXPECT_TRUE(sameLeftover(leftover(), plainLeft));
        }
    }
}

// A sink that refuses a block stops the bytes there, and the rest is still made.
TEST(GenAndPutTest, ARefusedBlockStopsTheBytesAndTheTestIsStillMadeWhole)
{
    for (const int refuseAt : {0, 1, 4, 7}) {
        SCOPED_TRACE(refuseAt);
        fillStore(SENTINEL);
        runtime::srand(5);
        genTest(MAX, 5, MAX);
        Collected plain;
        ASSERT_TRUE(putTest(plain, LineEnd::LF));
        ASSERT_GT(plain.blocks, 7);
        const Leftover plainLeft = leftover();

        fillStore(SENTINEL);
        runtime::srand(5);
        Collected fused;
        fused.refuseAt = refuseAt;
        EXPECT_EQ(genAndPutTest(MAX, 5, MAX, fused, LineEnd::LF), Made::REFUSED);
        EXPECT_EQ(fused.blocks, refuseAt + 1) << "blocks offered after the refusal";
        EXPECT_EQ(plain.bytes.compare(0, fused.bytes.size(), fused.bytes), 0) << "not the start of the test";
        EXPECT_TRUE(sameLeftover(leftover(), plainLeft));
    }
}

// Broken sizes are reported as checkTest reports them, and nothing is drawn
// or handed on.
TEST(GenAndPutTest, BrokenSizesAreReportedAsCheckTestDoesAndNothingIsHandedOn)
{
    const struct {
        Sizes sizes;
        const char* message;
    } CASES[] = {
        {{0, 2, 5}, "n should be in [1, 100000], but is 0.\n"},
        {{MAX + 1, 2, 5}, "n should be in [1, 100000], but is 100001.\n"},
        {{5, 6, 0}, "k should be in [1, 5], but is 6.\n"},
        {{5, 0, 5}, "k should be in [1, 5], but is 0.\n"},
        {{5, 2, MAX + 1}, "q should be in [1, 100000], but is 100001.\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.message);
        fillStore(SENTINEL);
        runtime::srand(9);
        // The sizes set, the store and the generator as they were.
        Leftover before = leftover();
        before.n = c.sizes.n;
        before.k = c.sizes.k;
        before.q = c.sizes.q;
        Collected fused;
        Made made = Made::PUT;
        EXPECT_EQ(
            captured(stderr,
                     [&] { made = genAndPutTest(c.sizes.n, c.sizes.k, c.sizes.q, fused, LineEnd::LF); }),
            c.message);
        EXPECT_EQ(made, Made::BROKEN_LIMIT);
        EXPECT_EQ(fused.blocks, 0);
        EXPECT_TRUE(sameLeftover(leftover(), before));
    }
}

// Every test of the plan, made as the run and --verify make it, against
// makeTest and putTest, in both line ends.
TEST(MakeAndPutTest, MakesEveryTestOfThePlanAsMakeTestThenPutTest)
{
    for (const LineEnd ends : {LineEnd::LF, LineEnd::CRLF}) {
        runtime::srand(SEED);
        std::vector<std::string> plain;
        for (int test = 0; test <= numTests; ++test) {
            makeTest(test);
            Collected c;
            ASSERT_TRUE(putTest(c, ends));
            plain.push_back(c.bytes);
        }
        const std::uint64_t plainState = runtime::randState;
        runtime::srand(SEED);
        for (int test = 0; test <= numTests; ++test) {
            Collected c;
            EXPECT_EQ(makeAndPutTest(test, c, ends), Made::PUT);
            EXPECT_TRUE(sameBytes(c.bytes, plain[test])) << "test " << test;
        }
        EXPECT_EQ(runtime::randState, plainState);
    }
}

// A thread's own pass makes each test of the plan as the walk of the plan
// does, through a block of its own of any size the formatter takes, and
// touches neither the store nor the one generator.
TEST(PutPlanTestOwn, MakesEveryTestAsSeekTestThenMakeAndPutTestFromItsOwnPassAlone)
{
    static char smallBlock[MIN_BLOCK_ROOM];
    for (const LineEnd ends : {LineEnd::LF, LineEnd::CRLF}) {
        for (int test = 1; test <= numTests; ++test) {
            SCOPED_TRACE(::testing::Message() << "test " << test << (ends == LineEnd::CRLF ? " CR LF" : ""));
            seekTest(test);
            Collected plain;
            ASSERT_EQ(makeAndPutTest(test, plain, ends), Made::PUT);

            fillStore(SENTINEL);
            runtime::srand(1234);
            const Leftover before = leftover();
            OwnPass& pass = test % 2 == 0 ? ownPass(MAX_OWN_PASSES - 1) : ownPass(0);
            OwnPass small = pass;
            small.block = smallBlock;
            small.blockSize = sizeof smallBlock;
            for (OwnPass* p : {&pass, &small}) {
                Collected own;
                EXPECT_EQ(putPlanTestOwn(*p, test, own, ends), Made::PUT);
                EXPECT_TRUE(sameBytes(own.bytes, plain.bytes));
            }
            EXPECT_TRUE(sameLeftover(leftover(), before));
        }
    }
}

// A broken limit in a thread's check is put into its message, for its
// caller to say in turn, and nothing is said meanwhile.
TEST(CheckRule, PutsABrokenLimitIntoTheMessageGivenAndSaysNothing)
{
    const int values[] = {0, MAX_COORD, MAX_COORD + 1, MIN_COORD - 1};
    char message[LIMIT_MESSAGE_ROOM] = "";
    bool held = true;
    EXPECT_EQ(captured(stderr, [&] { held = checkValues(values, 4, message); }), "");
    EXPECT_FALSE(held);
    const std::string said = captured(stderr, [&] { checkValues(values, 4, nullptr); });
    EXPECT_EQ(std::string(message) + "\n", said);
    EXPECT_NE(said.find("1000001"), std::string::npos) << said;
}

}  // namespace
