#include "kernels/DrawCoords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "QuorvandelTestgen.h"
#include "core/RuntimeRand.h"
#include "kernels/Kernels.h"
#include "platform/Platform.h"

namespace {

TEST(DrawCoords, GivesTheValuesAndTheStateOfOneCallAtATime)
{
    // Counts around the lane width, and seeds at both ends of the state.
    for (const unsigned int seed : {42u, 0u, 0xFFFFFFFFu, 262666941u}) {
        for (const int count : {0, 1, 15, 16, 17, 31, 32, 33, 1000, 4099}) {
            runtime::srand(seed);
            std::vector<int> expected(count);
            for (int& v : expected) v = toCoord(rand30());
            const int expectedNext = runtime::rand();

            runtime::srand(seed);
            std::vector<int> drawn(count + 1, 12345);
            kernels().drawCoords(drawn.data(), count);
            EXPECT_EQ(drawn[count], 12345) << "wrote past the end, seed " << seed << ", count " << count;
            drawn.pop_back();
            EXPECT_EQ(drawn, expected) << "seed " << seed << ", count " << count;
            EXPECT_EQ(runtime::rand(), expectedNext) << "seed " << seed << ", count " << count;
        }
    }
}

// The remainder of every rand30 value, on the path this processor takes
// (the unit tests run again limited to AVX2), against the portable one.
TEST(DrawCoords, ToCoordsMapsEveryRand30ValueAsToCoord)
{
    if (kernels().toCoords == toCoordsPortable) GTEST_SKIP() << "the portable path is toCoord itself";
    const int RUN = (1 << 16) + 3;  // not a multiple of the lanes, so that the tail is taken too
    std::vector<int> r30(RUN), expected(RUN), coords(RUN + 1);
    for (long long from = 0; from < (1ll << 30); from += RUN) {
        const int count = static_cast<int>(std::min<long long>(RUN, (1ll << 30) - from));
        for (int i = 0; i < count; ++i) {
            r30[i] = static_cast<int>(from + i);
            expected[i] = toCoord(r30[i]);
        }
        coords[count] = 12345;
        kernels().toCoords(r30.data(), count, coords.data());
        ASSERT_EQ(coords[count], 12345) << "wrote past the end";
        const auto wrong = std::mismatch(expected.begin(), expected.begin() + count, coords.begin());
        ASSERT_TRUE(wrong.first == expected.begin() + count)
            << r30[wrong.first - expected.begin()] << " gives " << *wrong.second << ", not " << *wrong.first;
    }
}

}  // namespace
