#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include "dsp/MathConstants.h"

// Test tones for the tuner: sums of harmonics with chosen amplitudes and phases.
namespace tones
{
using velmora::twoPi;

inline double centsBetween (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }

inline std::vector<float> sine (double frequency, double sampleRate, int count, double phase = 0.0, double amplitude = 0.5)
{
    std::vector<float> x ((size_t) count);
    for (int i = 0; i < count; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (twoPi * frequency * i / sampleRate + phase));
    return x;
}

// amplitudes[k] is the amplitude of harmonic k + 1; harmonics at or above maxHz are left out.
// The result is normalised to a peak of 0.5.
inline std::vector<float> harmonicTone (double fundamental, double sampleRate, int count, const std::vector<double>& amplitudes,
                                        const std::vector<double>& phases, double maxHz)
{
    std::vector<double> x ((size_t) count, 0.0);
    for (size_t k = 0; k < amplitudes.size(); ++k)
    {
        const double f = fundamental * (double) (k + 1);
        if (f >= maxHz)
            break;
        for (int i = 0; i < count; ++i)
            x[(size_t) i] += amplitudes[k] * std::sin (twoPi * f * i / sampleRate + phases[k]);
    }

    double peak = 0.0;
    for (auto v : x)
        peak = std::max (peak, std::abs (v));

    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = (float) (0.5 * x[(size_t) i] / peak);
    return out;
}
} // namespace tones
