#include "StereoEqualiser.h"

#include <cmath>

namespace velmora
{
namespace
{
bool isPositiveZero (double x) noexcept { return x == 0.0 && ! std::signbit (x); }
} // namespace

bool SectionLanes::isPassingThrough() const noexcept
{
    for (int lane = 0; lane < 2; ++lane)
        if (! (b0[lane] == 1.0 && b1[lane] == a1[lane] && b2[lane] == a2[lane] && isPositiveZero (s1[lane])
               && isPositiveZero (s2[lane])))
            return false;
    return true;
}

void SectionLanes::setCoefficients (const BiquadSection& d) noexcept
{
    for (int lane = 0; lane < 2; ++lane)
    {
        b0[lane] = d.b0;
        b1[lane] = d.b1;
        b2[lane] = d.b2;
        a1[lane] = d.a1;
        a2[lane] = d.a2;
    }
}

void CutBankLanes::setCoefficients (const CutFilterBank& design) noexcept
{
    for (int v = 0; v < numSlopeVariants; ++v)
        for (int i = 0; i < CutFilterBank::sectionsUsed (v); ++i)
            sections[(size_t) (firstSection (v) + i)].setCoefficients (design.variants[(size_t) v][(size_t) i]);
}

void CutBankLanes::clearState() noexcept
{
    for (auto& s : sections)
        s.clearState();
}

CutFilterBank CutBankLanes::channel (int c) const noexcept
{
    CutFilterBank bank;
    for (int v = 0; v < numSlopeVariants; ++v)
        for (int i = 0; i < CutFilterBank::sectionsUsed (v); ++i)
            bank.variants[(size_t) v][(size_t) i] = sections[(size_t) (firstSection (v) + i)].channel (c);
    return bank;
}
} // namespace velmora
