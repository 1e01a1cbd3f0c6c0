#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DecimalWords.h"

namespace {

const int LOWEST = -1009999, HIGHEST = 1009999;
const std::uint32_t UNTOUCHED = 0xDEADBEEF;

// Every number of the kernel's range against snprintf, in runs whose
// lengths leave every remainder of eight, and nothing written past a run.
TEST(DecimalWords, WritesWhatSnprintfWritesForEveryNumberOfTheRange)
{
    if (!hasDecimalWords())
        GTEST_SKIP() << "no decimalWords here (a processor without AVX2, or a portable-only build)";
    // The path this run takes: AVX-512 where it runs, AVX2 in the run limited to it.
    const int RUN_MAX = 1031;
    std::vector<int> values(RUN_MAX);
    std::vector<std::uint64_t> words(RUN_MAX + 1);
    std::vector<std::uint32_t> sizes(RUN_MAX + 1);
    char expected[16];
    int wrong = 0, run = 0;
    for (int from = LOWEST, r = 0; from <= HIGHEST && wrong < 5; from += run, ++r) {
        run = 1 + r % RUN_MAX;
        if (HIGHEST - from + 1 < run) run = HIGHEST - from + 1;
        bool anyWide = false;
        for (int i = 0; i < run; ++i) {
            values[i] = from + i;
            anyWide = anyWide || values[i] < -999999;
        }
        words[run] = UNTOUCHED;
        sizes[run] = UNTOUCHED;
        const bool fit = decimalWords(values.data(), run, words.data(), sizes.data());
        EXPECT_EQ(fit, !anyWide) << "numbers from " << from << ", " << run << " of them";
        EXPECT_TRUE(words[run] == UNTOUCHED && sizes[run] == UNTOUCHED) << "wrote past " << run << " numbers";
        for (int i = 0; i < run && wrong < 5; ++i) {
            if (values[i] < -999999) continue;
            const int len = std::snprintf(expected, sizeof expected, "%d ", values[i]);
            unsigned char bytes[8];
            for (int b = 0; b < 8; ++b) bytes[b] = static_cast<unsigned char>(words[i] >> (8 * b));
            if (sizes[i] != static_cast<std::uint32_t>(len) ||
                std::memcmp(bytes, expected, sizes[i] <= 8 ? sizes[i] : 8) != 0) {
                ++wrong;
                ADD_FAILURE() << values[i] << ": '" << std::string(reinterpret_cast<char*>(bytes), 8) << "' ("
                              << sizes[i] << " bytes) for '" << expected << "'";
            }
        }
    }
}

// Whether a word is too short: exactly for the numbers below -999999.
TEST(DecimalWords, FailsExactlyWhereANumberDoesNotFitAWord)
{
    if (!hasDecimalWords())
        GTEST_SKIP() << "no decimalWords here (a processor without AVX2, or a portable-only build)";
    // The path this run takes: AVX-512 where it runs, AVX2 in the run limited to it.
    const struct {
        std::vector<int> values;
        bool fit;
    } CASES[] = {
        {{-999999}, true},
        {{-1000000}, false},
        {{LOWEST}, false},
        {{HIGHEST, -999999, 0, 1000000, -99999, 5, 6, 7}, true},
        {{1, 2, 3, 4, 5, 6, 7, 8, -1000000}, false},
        {{-999999, -999999, -999999, -999999, -999999, -999999, -999999, -999999, -999999}, true},
    };
    for (const auto& c : CASES) {
        std::vector<std::uint64_t> words(c.values.size());
        std::vector<std::uint32_t> sizes(c.values.size());
        EXPECT_EQ(
            decimalWords(c.values.data(), static_cast<int>(c.values.size()), words.data(), sizes.data()),
            c.fit)
            << "first " << c.values[0] << ", " << c.values.size() << " numbers";
    }
}

}  // namespace
