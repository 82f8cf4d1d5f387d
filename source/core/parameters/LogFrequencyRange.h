#pragma once

#include <juce_core/juce_core.h>

namespace velmora
{
// Logarithmic frequency mapping used by the three filter-frequency parameters: the normalised
// midpoint is the geometric mean of the range. Computed in double, stored as float.
double logFrequencyFromNormalised (double start, double end, double x) noexcept;
double normalisedFromLogFrequency (double start, double end, double value) noexcept;

juce::NormalisableRange<float> makeLogFrequencyRange (float start, float end);
} // namespace velmora
