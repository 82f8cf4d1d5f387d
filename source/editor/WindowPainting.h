#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's own backdrop, outside its sections: background with its glows, frame, header, the
// chevrons between the sections and the signal-chain caption.
namespace velmora
{
// Background and frame; the frame follows the window, so it encloses the tuner panel when open.
void paintWindowBackground (juce::Graphics& g, juce::Rectangle<int> windowBounds);

// Title, vendor line, the preset strip's caption and the rule under the header.
void paintHeader (juce::Graphics& g);

// The chevrons in the gaps between the sections and the caption under the chain row.
void paintChainMarks (juce::Graphics& g);
} // namespace velmora
