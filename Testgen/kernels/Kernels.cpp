#include "kernels/Kernels.h"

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
// C++ runtime's library.
Kernels chosen;
bool picked = false;

}  // namespace

const Kernels& kernels()
{
    if (picked) return chosen;
    chosen = PORTABLE;
#ifdef QUORVANDEL_X86_KERNELS
    const cpu::Isa level = cpu::isa();
    if (level == cpu::Isa::AVX2) chosen = AVX2;
    if (level == cpu::Isa::AVX512) chosen = AVX512;
    if (cpu::hasSha()) chosen.sha256Blocks = sha256BlocksSha;
#endif
    picked = true;
    return chosen;
}
