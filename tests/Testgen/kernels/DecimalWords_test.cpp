#include "kernels/DecimalWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernels/Kernels.h"

namespace {

const int LOWEST = -1009999, HIGHEST = 1009999;
const std::uint32_t UNTOUCHED = 0xDEADBEEF;

// Every number of the kernel's range against snprintf, in runs whose
// lengths leave every remainder of eight, and nothing written past a run.
TEST(DecimalWords, WritesWhatSnprintfWritesForEveryNumberOfTheRange)
{
    if (kernels().decimalWords == nullptr)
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
        const bool fit = kernels().decimalWords(values.data(), run, words.data(), sizes.data());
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
    if (kernels().decimalWords == nullptr)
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
        EXPECT_EQ(kernels().decimalWords(c.values.data(), static_cast<int>(c.values.size()), words.data(),
                                         sizes.data()),
                  c.fit)
            << "first " << c.values[0] << ", " << c.values.size() << " numbers";
    }
}

// Lines of every number of the kernel's range, for each number of columns,
// against snprintf: in runs whose lengths leave every remainder of sixteen,
// and nothing stored beyond DECIMAL_LINES_PAST bytes past the end.
TEST(DecimalLines, WritesWhatSnprintfWritesForEveryNumberOfTheRangeInLinesOfEachWidth)
{
    if (kernels().decimalLines == nullptr)
        GTEST_SKIP() << "no decimalLines here (a processor without AVX-512, or limited below it)";
    const char UNTOUCHED = '@';
    for (int cols = 1; cols <= 5; ++cols) {
        const int RUN_MAX = 203 * cols;
        std::vector<int> values(RUN_MAX);
        std::vector<char> text(RUN_MAX * 9 + DECIMAL_LINES_PAST + 1);
        std::string expected;
        int run = 0;
        for (int from = -999999, r = 0; from <= HIGHEST; from += run, ++r) {
            run = cols * (1 + r % (RUN_MAX / cols));
            expected.clear();
            for (int i = 0; i < run; ++i) {
                values[i] = from + i <= HIGHEST ? from + i : HIGHEST;
                char number[16];
                std::snprintf(number, sizeof number, "%d%c", values[i], (i + 1) % cols == 0 ? '\n' : ' ');
                expected += number;
            }
            std::fill(text.begin(), text.end(), UNTOUCHED);
            const char* end = kernels().decimalLines(values.data(), run, cols, text.data());
            ASSERT_NE(end, nullptr) << "numbers from " << from;
            ASSERT_EQ(std::string(static_cast<const char*>(text.data()), end), expected)
                << cols << " columns, numbers from " << from;
            ASSERT_EQ(text[expected.size() + DECIMAL_LINES_PAST], UNTOUCHED)
                << "stored too far, from " << from;
        }
    }
}

// Numbers too long for a word stop it, wherever they stand.
TEST(DecimalLines, FailsOnANumberBelowTheWords)
{
    if (kernels().decimalLines == nullptr)
        GTEST_SKIP() << "no decimalLines here (a processor without AVX-512, or limited below it)";
    for (const int at : {0, 15, 16, 17, 40}) {
        std::vector<int> values(45, -5);
        values[at] = -1000000;
        std::vector<char> text(45 * 9 + DECIMAL_LINES_PAST);
        EXPECT_EQ(kernels().decimalLines(values.data(), 45, 5, text.data()), nullptr) << "at " << at;
        values[at] = LOWEST;
        EXPECT_EQ(kernels().decimalLines(values.data(), 45, 3, text.data()), nullptr) << "at " << at;
    }
}

}  // namespace
