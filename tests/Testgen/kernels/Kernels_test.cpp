#include "kernels/Kernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernels/DrawCoords.h"
#include "kernels/Isa.h"
#include "kernels/Sha256Blocks.h"

namespace {

// What QUORVANDEL_ISA leaves of a processor's level.
TEST(Isa, TheSettingCapsTheLevelAndAnUnknownOneLeavesThePortableCode)
{
    using cpu::Isa;
    const struct {
        const char* setting;
        Isa best, allowed;
    } CASES[] = {
        {nullptr, Isa::AVX512, Isa::AVX512},      {"", Isa::AVX2, Isa::AVX2},
        {"portable", Isa::AVX512, Isa::PORTABLE}, {"avx2", Isa::AVX512, Isa::AVX2},
        {"avx2", Isa::PORTABLE, Isa::PORTABLE},   {"avx512", Isa::AVX512, Isa::AVX512},
        {"avx512", Isa::AVX2, Isa::AVX2},         {"AVX2", Isa::AVX512, Isa::PORTABLE},
        {"avx", Isa::AVX2, Isa::PORTABLE},        {"avx2 ", Isa::AVX512, Isa::PORTABLE},
    };
    for (const auto& c : CASES) {
        EXPECT_EQ(cpu::isaAllowed(c.setting, c.best), c.allowed)
            << (c.setting ? c.setting : "unset") << " of " << static_cast<int>(c.best);
    }
}

// The level the kernels take keeps within what this run was told (the suite
// runs again with QUORVANDEL_ISA=avx2).
TEST(Isa, KeepsWithinTheSettingOfThisRun)
{
    const cpu::Isa level = cpu::isa();
    EXPECT_EQ(cpu::isaAllowed(std::getenv("QUORVANDEL_ISA"), level), level);
    // And the one table of kernels is that level's.
    const Kernels& k = kernels();
    if (level == cpu::Isa::PORTABLE) {
        EXPECT_EQ(k.drawLanes, drawLanesPortable);
    }
#ifdef QUORVANDEL_X86_KERNELS
    if (level == cpu::Isa::AVX2) {
        EXPECT_EQ(k.drawLanes, drawLanesAvx2);
    }
    if (level == cpu::Isa::AVX512) {
        EXPECT_EQ(k.drawLanes, drawLanesAvx512);
    }
#endif
#ifndef QUORVANDEL_X86_KERNELS
    EXPECT_EQ(level, cpu::Isa::PORTABLE) << "no kernels are built here";
#endif
}

// Told to keep to the portable code (the suite runs again so), every
// kernel does, SHA-256's too.
TEST(Kernels, KeepToThePortableCodeWhereTold)
{
    const char* setting = std::getenv("QUORVANDEL_ISA");
    if (setting == nullptr || std::string(setting) != "portable")
        GTEST_SKIP() << "QUORVANDEL_ISA is not portable";
    EXPECT_EQ(kernels().sha256Blocks, sha256BlocksPortable);
    EXPECT_EQ(kernels().drawLanes, drawLanesPortable);
}

}  // namespace
