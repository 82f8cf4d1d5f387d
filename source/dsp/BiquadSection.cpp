/*
 * Designs low-pass and high-pass sections by the bilinear transform: the frequency is limited,
 * prewarped to k and turned into coefficients, leaving the section's running state untouched.
 */
#include "BiquadSection.h"

#include "PortableMath.h"
#include "MathConstants.h"

#include <cmath>

namespace velmora
{
namespace
{
}

double limitDesignFrequency (double frequency, double sampleRate) noexcept
{
    const double upper = 0.45 * sampleRate;
    if (frequency > upper)
        return upper;
    if (frequency < 5.0)
        return 5.0;
    return frequency;
}

double prewarpedFrequency (double frequency, double sampleRate) noexcept
{
    // The limit keeps the angle at or below 0.45 pi, short of the tangent's pole at pi / 2.
    return portable::tan (pi * limitDesignFrequency (frequency, sampleRate) / sampleRate);
}

void designSection (BiquadSection& s, double sampleRate, double frequency, bool highPass, int order, double q) noexcept
{
    designPrewarpedSection (s, prewarpedFrequency (frequency, sampleRate), highPass, order, q);
}

void designPrewarpedSection (BiquadSection& s, double k, bool highPass, int order, double q) noexcept
{
    if (order == 1)
    {
        // With k = 1, n is 0.5: the low-pass gets b0 = b1 = 0.5 and a1 = 0, so unity gain at DC.
        const double n = 1.0 / (1.0 + k);
        s.b0 = highPass ? n : k * n;
        s.b1 = highPass ? -n : k * n;
        s.b2 = 0.0;
        s.a1 = (k - 1.0) * n;
        s.a2 = 0.0;
        return;
    }

    const double k2 = k * k;
    // Divides by q, so q must not be zero here.
    const double n = 1.0 / (1.0 + k / q + k2);
    s.b0 = highPass ? n : k2 * n;
    s.b1 = highPass ? -2.0 * s.b0 : 2.0 * s.b0;
    s.b2 = s.b0;
    s.a1 = 2.0 * (k2 - 1.0) * n;
    s.a2 = (1.0 - k / q + k2) * n;
}
} // namespace velmora
