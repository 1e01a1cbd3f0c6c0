#include "format/InputFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "MemoryReader.h"
#include "core/Limits.h"
#include "format/Reader.h"

namespace {

// The block of a reader is too large for the stack.
TestReader reader;

// --- an independent reference: whole lines, split at spaces, counts -------------

// "0", or an optional '-' and 1 to 12 digits without a leading zero.
bool isDecimal(const std::string& t)
{
    if (t.empty()) return false;
    const std::size_t digits = t.size() - (t[0] == '-' ? 1 : 0);
    if (digits == 0 || digits > 12) return false;
    if (t.find_first_not_of("0123456789", t.size() - digits) != std::string::npos) return false;
    return t == "0" || t[t.size() - digits] != '0';
}

bool referenceValid(const std::string& text)
{
    if (text.empty() || text.back() != '\n') return false;
    const std::size_t firstEnd = text.find('\n');
    const bool crlf = firstEnd > 0 && text[firstEnd - 1] == '\r';
    std::vector<std::vector<long long>> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (crlf) {
            if (line.empty() || line.back() != '\r') return false;
            line.pop_back();
        }
        std::vector<long long> numbers;
        for (std::size_t p = 0;;) {
            std::size_t end = line.find(' ', p);
            if (end == std::string::npos) end = line.size();
            const std::string token = line.substr(p, end - p);
            if (!isDecimal(token)) return false;
            numbers.push_back(std::stoll(token));
            if (end == line.size()) break;
            p = end + 1;
        }
        lines.push_back(numbers);
    }
    const auto inRange = [](long long v, long long lo, long long hi) { return v >= lo && v <= hi; };
    if (lines[0].size() != 2 || !inRange(lines[0][0], 1, MAX) || !inRange(lines[0][1], 1, DIM)) return false;
    const std::size_t points = static_cast<std::size_t>(lines[0][0]);
    const std::size_t dims = static_cast<std::size_t>(lines[0][1]);
    if (lines.size() < points + 2 || lines[points + 1].size() != 1 || !inRange(lines[points + 1][0], 1, MAX))
        return false;
    const std::size_t queries = static_cast<std::size_t>(lines[points + 1][0]);
    if (lines.size() != points + queries + 2) return false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (i == points + 1) continue;
        if (lines[i].size() != dims) return false;
        for (const long long v : lines[i]) {
            if (!inRange(v, MIN_COORD, MAX_COORD)) return false;
        }
    }
    return true;
}

bool validates(const std::string& text)
{
    readerStartMemory(reader, text.data(), text.size());
    return validateTest(reader);
}

// A small test, valid or just outside the limits, written as "%d" does.
// A longer one has rows enough for the reader's wide path, and seldom a
// value out of range.
std::string randomTest(std::mt19937& rng, bool longer = false)
{
    const auto pick = [&](std::initializer_list<int> values) {
        return values.begin()[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng)];
    };
    const int points = longer ? pick({20, 37, 80}) : pick({1, 1, 2, 3, 4, 0});
    const int dims = pick({1, 2, 3, 5, 6});
    const int queries = longer ? pick({10, 33}) : pick({1, 2, 3, 0});
    const unsigned int badOneIn = longer ? 3000 : 20;
    const char* eol = rng() % 3 == 0 ? "\r\n" : "\n";
    std::string s = std::to_string(points) + " " + std::to_string(dims) + eol;
    const auto rows = [&](int count) {
        for (int i = 0; i < count; ++i) {
            for (int d = 0; d < std::max(dims, 1); ++d) {
                const int v = rng() % badOneIn == 0 ? pick({MIN_COORD - 1, MAX_COORD + 1})
                              : longer && rng() % 2 == 0
                                  ? std::uniform_int_distribution<int>(MIN_COORD + 1, MAX_COORD - 1)(rng)
                                  : pick({0, 1, -1, 7, -42, 999999, MIN_COORD, MAX_COORD, 123456});
                s += std::to_string(v) + (d + 1 < dims ? " " : eol);
            }
        }
    };
    rows(std::max(points, 1));
    s += std::to_string(queries) + eol;
    rows(std::max(queries, 1));
    return s;
}

std::string mutate(std::string s, std::mt19937& rng)
{
    static const char BYTES[] = "0123456789- \r\n+a";
    // Pieces that make the near misses of "%d" writing.
    static const char* const PIECES[] = {"-0", "00", "-", "+1", " ", "\r\n", "\n", "9999999"};
    const char b = BYTES[rng() % (sizeof BYTES - 1)];
    const std::size_t at = rng() % (s.size() + 1);
    switch (rng() % 4) {
        case 0:
            s.insert(at, 1, b);
            break;
        case 1:
            s.insert(at, PIECES[rng() % (sizeof PIECES / sizeof PIECES[0])]);
            break;
        case 2:
            if (at < s.size()) s.erase(at, 1);
            break;
        default:
            if (at < s.size()) s[at] = b;
    }
    return s;
}

// The validator and the reference on `bases` random tests and `mutants`
// mutants of each, in turn.
void expectAgreement(unsigned int seed, int bases, int mutants, bool longer)
{
    std::mt19937 rng(seed);
    int valid = 0, invalid = 0;
    for (int i = 0; i < bases; ++i) {
        std::string text = randomTest(rng, longer);
        for (int m = 0; m < mutants; ++m) {
            const bool expected = referenceValid(text);
            ASSERT_EQ(validates(text), expected) << "input:\n" << text;
            (expected ? valid : invalid)++;
            text = mutate(text, rng);
        }
    }
    // Both verdicts must be well represented for the comparison to mean anything.
    EXPECT_GT(valid, 100);
    EXPECT_GT(invalid, 100);
}

TEST(Validate, AgreesWithAnIndependentReferenceOnRandomTestsAndTheirMutants)
{
    expectAgreement(20261218, 2000, 6, false);
}

TEST(Validate, AgreesWithTheReferenceOnLongerTestsAndTheirMutants) { expectAgreement(1812, 600, 4, true); }

}  // namespace
