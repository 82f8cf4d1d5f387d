#include "Equaliser.h"

#include <cmath>

namespace velmora
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double bellQ = 1.2;
} // namespace

void CutFilterBank::clearState() noexcept
{
    for (auto& variant : variants)
        for (auto& section : variant)
            section.clearState();
}

double CutFilterBank::process (double x, const double* weights) noexcept
{
    double sum = 0.0;

    for (int v = 0; v < numSlopeVariants; ++v)
    {
        auto& sections = variants[(size_t) v];
        double y = x;
        for (int i = 0; i < sectionsUsed (v); ++i)
            y = sections[(size_t) i].process (y);
        sum += weights[v] * y;
    }

    return sum;
}

void ChannelFilters::clearState() noexcept
{
    lowCut.clearState();
    highCut.clearState();
    bell.clearState();
}

double butterworthQ (int order, int section) noexcept
{
    return 1.0 / (2.0 * std::cos ((2.0 * section + 1.0) * pi / (2.0 * order)));
}

void designCutBank (CutFilterBank& bank, double fs, double frequency, bool highPass) noexcept
{
    designSection (bank.variants[0][0], fs, frequency, highPass, 1, 0.0);

    for (int v = 1; v < numSlopeVariants; ++v)
    {
        const int order = 2 * v;
        for (int i = 0; i < CutFilterBank::sectionsUsed (v); ++i)
            designSection (bank.variants[(size_t) v][(size_t) i], fs, frequency, highPass, 2, butterworthQ (order, i));
    }
}

void designBell (BiquadSection& s, double fs, double frequency, double gainDb) noexcept
{
    const double f = limitDesignFrequency (frequency, fs);
    const double w = 2.0 * pi * f / fs;
    const double alpha = std::sin (w) / (2.0 * bellQ);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double n = 1.0 / (1.0 + alpha / a);

    s.b0 = (1.0 + alpha * a) * n;
    s.b1 = -2.0 * std::cos (w) * n;
    s.b2 = (1.0 - alpha * a) * n;
    s.a1 = s.b1;
    s.a2 = (1.0 - alpha / a) * n;
}
} // namespace velmora
