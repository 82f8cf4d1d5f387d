#pragma once

#include "TakeReport.h"

#include <juce_graphics/juce_graphics.h>

// The tuning through a take as a picture: cents against time, one mark per sustained note (a bar
// over its duration with a dot at its middle) coloured by pitch class, with the in-tune band
// shaded and a legend per pitch class. Drawn with the framework's software renderer, no display
// needed.
namespace velmora::analysis
{
constexpr int plotWidth = 1200, plotHeight = 600;

juce::Image drawTuningPlot (const TakeReport& report, int width = plotWidth, int height = plotHeight);

juce::Colour pitchClassColour (int pitchClass);

// Writes the plot as a PNG through a temporary file beside the target, which only a complete file
// replaces. Returns false with error set when the file cannot be written.
bool writeTuningPlot (const TakeReport& report, const juce::File& target, juce::String& error);
} // namespace velmora::analysis
