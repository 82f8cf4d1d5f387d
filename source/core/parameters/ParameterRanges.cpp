#include "ParameterRanges.h"

#include "LogFrequencyRange.h"

namespace velmora
{
juce::NormalisableRange<float> rangeOf (Param p)
{
    const auto& d = definitionOf (p);
    switch (d.kind)
    {
        case ParameterKind::linear:
            return { d.minimum, d.maximum, 0.1f };
        case ParameterKind::frequency:
            return makeLogFrequencyRange (d.minimum, d.maximum);
        case ParameterKind::toggle:
            return { 0.0f, 1.0f, 1.0f };
        case ParameterKind::choice:
        {
            // The framework's choice parameter: a linear map, values rounded to the nearest index.
            juce::NormalisableRange<float> range { 0.0f, (float) d.numChoices - 1.0f,
                                                   [] (float, float end, float v) { return juce::jlimit (0.0f, end, v * end); },
                                                   [] (float, float end, float v) { return juce::jlimit (0.0f, 1.0f, v / end); },
                                                   [] (float start, float end, float v) { return (float) juce::roundToInt (juce::jlimit (start, end, v)); } };
            range.interval = 1.0f;
            return range;
        }
    }
    return {};
}

float normalisedOf (Param p, float plainValue)
{
    const auto range = rangeOf (p);
    return range.convertTo0to1 (range.snapToLegalValue (plainValue));
}

float plainOf (Param p, float normalisedValue)
{
    const auto range = rangeOf (p);
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalisedValue)));
}

float heldValueOf (Param p, float plainValue)
{
    // A switch keeps the normalised value it is given; the other kinds keep the plain value and
    // report it normalised again.
    const float normalised = normalisedOf (p, plainValue);
    const float reported = definitionOf (p).kind == ParameterKind::toggle ? normalised : normalisedOf (p, plainOf (p, normalised));
    return plainOf (p, reported);
}
} // namespace velmora
