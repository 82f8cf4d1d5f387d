/*
 * Converts between a normalised position and a frequency through two inverse functions, which the
 * range built at the end uses as its conversions.
 */
#include "LogFrequencyRange.h"

#include "dsp/PortableMath.h"

#include <cmath>

namespace velmora
{
double logFrequencyFromNormalised (double start, double end, double x) noexcept
{
    x = juce::jlimit (0.0, 1.0, x);
    // For 20 to 500, x = 0.5 gives 20 * 25^0.5 = 100.
    return start * portable::pow (end / start, x);
}

double normalisedFromLogFrequency (double start, double end, double value) noexcept
{
    // With a positive start, this keeps zero and negative values out of the logarithm.
    if (value > end)
        value = end;
    else if (value < start)
        value = start;

    return portable::log (value / start) / portable::log (end / start);
}

juce::NormalisableRange<float> makeLogFrequencyRange (float start, float end)
{
    return juce::NormalisableRange<float> (
        start,
        end,
        [] (float s, float e, float x) { return (float) logFrequencyFromNormalised (s, e, x); },
        [] (float s, float e, float v) { return (float) normalisedFromLogFrequency (s, e, v); });
}
} // namespace velmora
