// The parts of a run, for the benchmark: the whole set drawn, and drawn and
// formatted into a sink that keeps nothing. Prints the best of REPETITIONS
// of each, in milliseconds: "draw MS format MS".
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "QuorvandelTestgen.h"

namespace {

std::size_t formatted = 0;

double millisecondsOf(bool format)
{
    auto count = [](const char*, std::size_t len) {
        formatted += len;
        return true;
    };
    const auto start = std::chrono::steady_clock::now();
    walkPlan([&](int test) {
        makeTest(test);
        if (format) putTest(count, LineEnd::LF);
        return true;
    });
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 15;
    double draw = 1e9, both = 1e9;
    for (int i = 0; i < repetitions; ++i) {
        const double d = millisecondsOf(false);
        const double b = millisecondsOf(true);
        draw = d < draw ? d : draw;
        both = b < both ? b : both;
    }
    if (formatted == 0) return 1;
    std::printf("draw %.2f format %.2f\n", draw, both - draw);
    return 0;
}
