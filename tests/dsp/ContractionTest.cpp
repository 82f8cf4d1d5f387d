#include "dsp/OnePoleSmoother.h"

#if VELMORA_TEST_FMA_BUILD
 #include "ContractionProbe.h"
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <random>

// The bit-identical paths assume that a * b + c is a rounded product and a rounded sum. A build
// with fused multiply-add enabled may contract the two into one rounding unless the DSP code is
// compiled without contraction; a translation unit built that way must give the same numbers.
namespace
{
TEST (FloatingPointContraction, ABuildWithFusedMultiplyAddGivesTheSameNumbers)
{
#if ! VELMORA_TEST_FMA_BUILD
    GTEST_SKIP() << "this compiler or target builds no fused multiply-add probe";
#else
    __builtin_cpu_init();
    if (! __builtin_cpu_supports ("fma"))
        GTEST_SKIP() << "this processor has no fused multiply-add";

    std::mt19937 rng (99);
    std::uniform_real_distribution<double> any (-1.0, 1.0), coefficient (0.9, 0.9999);
    int differing = 0;
    for (int trial = 0; trial < 200; ++trial)
    {
        velmora::OnePoleSmootherBank<2> bank;
        double fused[2], targets[2], coefficients[2];
        for (std::size_t i = 0; i < 2; ++i)
        {
            bank.values[i] = fused[i] = any (rng);
            bank.targets[i] = targets[i] = any (rng);
            bank.coefficients[i] = coefficients[i] = coefficient (rng);
        }
        for (int s = 0; s < 100; ++s)
            bank.step();
        glideInFusedMultiplyAddBuild (fused, targets, coefficients, 100);
        differing += std::memcmp (fused, bank.values.data(), sizeof fused) != 0 ? 1 : 0;
    }
    EXPECT_EQ (differing, 0) << "of 200 glides";
#endif
}
} // namespace
