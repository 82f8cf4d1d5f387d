#include "FrequencyText.h"

namespace velmora
{
juce::String frequencyToText (double hz)
{
    // The unit follows the value, not its rounded text: 999.96 reads 1000.0 Hz.
    if (hz >= 1000.0)
        return juce::String (hz / 1000.0, 2) + " kHz";
    return juce::String (hz, 1) + " Hz";
}

double textToFrequency (const juce::String& text)
{
    const double number = text.getDoubleValue();
    return text.containsIgnoreCase ("k") ? number * 1000.0 : number;
}
} // namespace velmora
