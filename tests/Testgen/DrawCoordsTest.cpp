#include <gtest/gtest.h>

#include <vector>

#include "DrawCoords.h"
#include "QuorvandelTestgen.h"
#include "RuntimeRand.h"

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
            drawCoords(drawn.data(), count);
            EXPECT_EQ(drawn[count], 12345) << "wrote past the end, seed " << seed << ", count " << count;
            drawn.pop_back();
            EXPECT_EQ(drawn, expected) << "seed " << seed << ", count " << count;
            EXPECT_EQ(runtime::rand(), expectedNext) << "seed " << seed << ", count " << count;
        }
    }
}

}  // namespace
