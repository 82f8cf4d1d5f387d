// The engine's inline arithmetic compiled with fused multiply-add instructions enabled (see
// CMakeLists.txt), inside a namespace of its own so that none of its inline functions stands in
// for the ordinary build's.

#include <array>
#include <cmath>
#include <emmintrin.h>
#include <immintrin.h>

namespace fmabuild
{
#include "dsp/OnePoleSmoother.h"
}

#include "ContractionProbe.h"

void glideInFusedMultiplyAddBuild (double* values, const double* targets, const double* coefficients, int steps)
{
    fmabuild::velmora::OnePoleSmootherBank<2> bank;
    for (std::size_t i = 0; i < 2; ++i)
    {
        bank.values[i] = values[i];
        bank.targets[i] = targets[i];
        bank.coefficients[i] = coefficients[i];
    }
    for (int s = 0; s < steps; ++s)
        bank.step();
    values[0] = bank.values[0];
    values[1] = bank.values[1];
}
