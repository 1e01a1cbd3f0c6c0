#include "kernels/Kernels.h"

#include <atomic>

#include "kernels/DecimalWords.h"
#include "kernels/DrawCoords.h"
#include "kernels/Isa.h"
#include "kernels/Sha256Blocks.h"
#include "kernels/WideLines.h"

namespace {

#ifdef QUORVANDEL_WIDE_LINES
const auto SKIP_LINES_WIDE = skipLinesWideAvx2;
#else
const auto SKIP_LINES_WIDE = skipLinesPortable;
#endif

const Kernels PORTABLE = {drawLanesPortable, drawCheckedPortable, nullptr,
                          nullptr,           skipLinesPortable,   sha256BlocksPortable};
#ifdef QUORVANDEL_X86_KERNELS
const Kernels AVX2 = {drawLanesAvx2, drawCheckedAvx2, decimalWordsAvx2,
                      nullptr,       SKIP_LINES_WIDE, sha256BlocksPortable};
const Kernels AVX512 = {drawLanesAvx512,    drawCheckedAvx512, decimalWordsAvx512,
                        decimalLinesAvx512, SKIP_LINES_WIDE,   sha256BlocksPortable};
#endif

// A variable, not a static of the function, whose guard would bring in the
// C++ runtime's library. Threads may ask first at the same moment: one
// picks, the others wait the moment it takes.
Kernels chosen;
enum { UNPICKED, PICKING, PICKED };
std::atomic<int> pickState{UNPICKED};

void pick()
{
    chosen = PORTABLE;
#ifdef QUORVANDEL_X86_KERNELS
    const cpu::Isa level = cpu::isa();
    if (level == cpu::Isa::AVX2) chosen = AVX2;
    if (level == cpu::Isa::AVX512) chosen = AVX512;
    if (cpu::hasSha()) chosen.sha256Blocks = sha256BlocksSha;
#endif
}

}  // namespace

const Kernels& kernels()
{
    if (pickState.load(std::memory_order_acquire) == PICKED) return chosen;
    int expected = UNPICKED;
    if (pickState.compare_exchange_strong(expected, PICKING, std::memory_order_acq_rel)) {
        pick();
        pickState.store(PICKED, std::memory_order_release);
    }
    while (pickState.load(std::memory_order_acquire) != PICKED) {
    }
    return chosen;
}
