#pragma once

#include <juce_core/juce_core.h>

// How the frequency knobs show and read their values: "80.0 Hz", "1.50 kHz"; typed text may use
// a k (either case) anywhere for kilohertz, so "1.2k", "2 kHz" and "12K" all work.
namespace velmora
{
juce::String frequencyToText (double hz);
double textToFrequency (const juce::String& text);
} // namespace velmora
