#include "kernels/DrawCoords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "QuorvandelTestgen.h"
#include "core/Coords.h"
#include "core/RuntimeRand.h"
#include "kernels/Kernels.h"
#include "kernels/ToCoordsAvx512.h"
#include "platform/Platform.h"

namespace {

TEST(DrawCoords, GivesTheValuesAndTheStateOfOneCallAtATimeInWholeLanes)
{
    // Counts around the lane width, and seeds at both ends of the state.
    for (const unsigned int seed : {42u, 0u, 0xFFFFFFFFu, 262666941u}) {
        for (const int count : {0, 1, 15, 16, 17, 31, 32, 33, 1000, 4099}) {
            const int lanes = count / 16 * 16;
            runtime::srand(seed);
            std::vector<int> expected(lanes);
            for (int& v : expected) v = toCoord(rand30());
            const int expectedNext = runtime::rand();

            runtime::srand(seed);
            std::vector<int> drawn(count + 1, 12345);
            EXPECT_EQ(kernels().drawLanes(runtime::randState, drawn.data(), count), lanes)
                << "count " << count;
            EXPECT_TRUE(std::all_of(drawn.begin() + lanes, drawn.end(), [](int v) { return v == 12345; }))
                << "wrote past its lanes, seed " << seed << ", count " << count;
            drawn.resize(lanes);
            EXPECT_EQ(drawn, expected) << "seed " << seed << ", count " << count;
            EXPECT_EQ(runtime::rand(), expectedNext) << "seed " << seed << ", count " << count;
        }
    }
}

// The checked draw takes every coordinate, the tail too, as genTest does.
TEST(DrawCoords, DrawCheckedGivesEveryRowAsGenTest)
{
    for (const int k : {1, 3, DIM}) {
        for (const int count : {1, 7, 256}) {
            SCOPED_TRACE(testing::Message() << "k " << k << ", count " << count);
            runtime::srand(77);
            genTest(count, k, 1);
            const std::vector<int> expected(&a[0][0], &a[0][0] + count * DIM);
            const int expectedNext = runtime::rand();
            runtime::srand(77);
            static int rows[256][DIM];
            std::copy(&a[0][0], &a[0][0] + 256 * DIM, &rows[0][0]);
            int chunk[256 * DIM];
            const int* values = nullptr;
            EXPECT_TRUE(kernels().drawChecked(runtime::randState, rows, count, k, chunk, &values));
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), &rows[0][0]));
            // The query's draws follow the points'.
            for (int c = 0; c < k; ++c) toCoord(rand30());
            EXPECT_EQ(runtime::rand(), expectedNext);

            // With no rows, from a state of its own, into the chunk alone:
            // the same values, one row after another, and the same state.
            std::uint64_t own = 77;
            const std::uint64_t global = runtime::randState;
            std::fill(chunk, chunk + 256 * DIM, 12345);
            EXPECT_TRUE(kernels().drawChecked(own, nullptr, count, k, chunk, &values));
            EXPECT_EQ(runtime::randState, global) << "the one state was drawn from";
            EXPECT_EQ(values, chunk);
            for (int r = 0; r < count; ++r) {
                for (int c = 0; c < k; ++c)
                    EXPECT_EQ(chunk[r * k + c], expected[r * DIM + c]) << r << ", " << c;
            }
            for (int c = 0; c < k; ++c) own = runtime::randSkipped(own, 3);
            runtime::srand(static_cast<unsigned int>(own));
            EXPECT_EQ(runtime::rand(), expectedNext);
        }
    }
}

// The remainder of every rand30 value, on the path this processor takes
// (the unit tests run again limited to AVX2), against the portable one.
#ifdef QUORVANDEL_X86_KERNELS
QUORVANDEL_AVX512 void toCoordsAvx512(const int* r30, int count, int* out)
{
    int i = 0;
    for (; count - i >= 16; i += 16) {
        const __m512i r = _mm512_loadu_si512(static_cast<const void*>(r30 + i));
        _mm512_storeu_si512(static_cast<void*>(out + i), toCoords16(r));
    }
    for (; i < count; ++i) out[i] = toCoord(r30[i]);
}
#endif

TEST(DrawCoords, ToCoordsMapsEveryRand30ValueAsToCoord)
{
#ifdef QUORVANDEL_X86_KERNELS
    if (cpu::isa() != cpu::Isa::AVX512) GTEST_SKIP() << "only the AVX-512 path has a remainder of its own";
    const int RUN = (1 << 16) + 3;  // not a multiple of the lanes, so that the tail is taken too
    std::vector<int> r30(RUN), expected(RUN), coords(RUN + 1);
    for (long long from = 0; from < (1ll << 30); from += RUN) {
        const int count = static_cast<int>(std::min<long long>(RUN, (1ll << 30) - from));
        for (int i = 0; i < count; ++i) {
            r30[i] = static_cast<int>(from + i);
            expected[i] = toCoord(r30[i]);
        }
        coords[count] = 12345;
        toCoordsAvx512(r30.data(), count, coords.data());
        ASSERT_EQ(coords[count], 12345) << "wrote past the end";
        const auto wrong = std::mismatch(expected.begin(), expected.begin() + count, coords.begin());
        ASSERT_TRUE(wrong.first == expected.begin() + count)
            << r30[wrong.first - expected.begin()] << " gives " << *wrong.second << ", not " << *wrong.first;
    }
#else
    GTEST_SKIP() << "no AVX-512 path is built here";
#endif
}

}  // namespace
