#pragma once

#include "core/tuner/TunerDisplay.h"

#include <juce_graphics/juce_graphics.h>

namespace velmora
{
// The contents of the open tuner panel, drawn over its frame and heading: status, note and cents
// readouts, the strobe or the needle display in its well, and the row of note names. A held
// reading (not tracking) is drawn at reduced opacity.
void paintTunerPanel (juce::Graphics& g, const TunerDisplay& display, bool needleDisplay);

// Where the needle display draws its needle for the cents value: 8 pixels per cent from the
// centre, resting at the ends of the +-50 cent scale beyond them.
float needleX (double cents) noexcept;
} // namespace velmora
