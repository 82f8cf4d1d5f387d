#include "Equaliser.h"

#include "PortableMath.h"
#include "MathConstants.h"

#include <cmath>

namespace velmora
{
namespace
{
constexpr double bellQ = 1.2;

// Section Q values of every variant, filled once when the library loads (no guard on the audio thread).
using QTable = std::array<std::array<double, maxSectionsPerVariant>, numSlopeVariants>;

QTable makeQTable() noexcept
{
    QTable table {};
    for (int v = 1; v < numSlopeVariants; ++v)
        for (int i = 0; i < CutFilterBank::sectionsUsed (v); ++i)
            table[(size_t) v][(size_t) i] = butterworthQ (2 * v, i);
    return table;
}

const QTable sectionQ = makeQTable();
} // namespace

double butterworthQ (int order, int section) noexcept
{
    return 1.0 / (2.0 * portable::cos ((2.0 * section + 1.0) * pi / (2.0 * order)));
}

void designCutBank (CutFilterBank& bank, double fs, double frequency, bool highPass) noexcept
{
    // Every section of the bank sits at the same frequency: one tangent serves them all.
    const double k = prewarpedFrequency (frequency, fs);
    designPrewarpedSection (bank.variants[0][0], k, highPass, 1, 0.0);

    for (int v = 1; v < numSlopeVariants; ++v)
        for (int i = 0; i < CutFilterBank::sectionsUsed (v); ++i)
            designPrewarpedSection (bank.variants[(size_t) v][(size_t) i], k, highPass, 2, sectionQ[(size_t) v][(size_t) i]);
}

void designBell (BiquadSection& s, double fs, double frequency, double gainDb) noexcept
{
    const double f = limitDesignFrequency (frequency, fs);
    const double w = 2.0 * pi * f / fs;
    const double alpha = portable::sin (w) / (2.0 * bellQ);
    const double a = portable::pow (10.0, gainDb / 40.0);
    const double n = 1.0 / (1.0 + alpha / a);

    // b0 as a quotient rather than times n: at 0 dB (a == 1) numerator and denominator are the
    // same number, so b0 is exactly 1, and with b1 == a1 and b2 == a2 the section returns its
    // input bit for bit. (1 + alpha) * n can land one ulp below 1.
    s.b0 = (1.0 + alpha * a) / (1.0 + alpha / a);
    s.b1 = -2.0 * portable::cos (w) * n;
    s.b2 = (1.0 - alpha * a) * n;
    s.a1 = s.b1;
    s.a2 = (1.0 - alpha / a) * n;
}
} // namespace velmora
