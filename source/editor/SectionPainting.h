#pragma once

#include <juce_graphics/juce_graphics.h>

// Pieces of the window's own painting.
namespace velmora
{
// A raised section panel with its shadow; a bypassed section is drawn darker.
void drawSectionPanel (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, bool powered);

// The recessed box behind a group of knobs.
void drawInsetBox (juce::Graphics& g, juce::Rectangle<float> bounds, bool lit);

// A two-column level meter of 24 segments spanning -60 to 0 dBFS, with its scale on the left.
void drawMeter (juce::Graphics& g, juce::Rectangle<int> area, float levelDb);

namespace meter
{
constexpr int segments = 24;
constexpr float floorDb = -60.0f;

// Whether segment i (0 = bottom) is lit at the level: segment i lights above -60 + 2.5 i dBFS.
bool isSegmentLit (int segment, float levelDb) noexcept;
} // namespace meter
} // namespace velmora
