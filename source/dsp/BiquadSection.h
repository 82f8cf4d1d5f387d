#pragma once

#include <cmath>

namespace velmora
{
// One second-order (or first-order) filter section, transposed direct form II, double precision.
// a0 is normalised to 1. Pass-through when default constructed.
struct BiquadSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    // State words below this magnitude are set to 0 after every step.
    static constexpr double flushBelow = 1e-25;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;

        // Keep decaying state out of the denormal range even where FTZ is not in effect.
        if (std::abs (s1) < flushBelow)
            s1 = 0.0;
        if (std::abs (s2) < flushBelow)
            s2 = 0.0;

        return y;
    }

    void clearState() noexcept { s1 = s2 = 0.0; }
};

// Limits a design frequency to [5 Hz, 0.45 fs]: above 0.45 fs wins over below 5 Hz.
double limitDesignFrequency (double frequency, double sampleRate) noexcept;

// Writes the coefficients of one section. order is 1 or 2; q is ignored for order 1.
void designSection (BiquadSection& section, double sampleRate, double frequency, bool highPass, int order, double q) noexcept;

// The bilinear transform's K = tan(pi fc / fs) for the limited frequency. Sections that share a
// frequency share it, so a bank needs only one tangent.
double prewarpedFrequency (double frequency, double sampleRate) noexcept;
void designPrewarpedSection (BiquadSection& section, double k, bool highPass, int order, double q) noexcept;
} // namespace velmora
