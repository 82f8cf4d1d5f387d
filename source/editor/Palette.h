#pragma once

#include <juce_graphics/juce_graphics.h>

// The window's colours. The first five are shared by the look and feel, the section painting and
// the tuner panel; the rest belong to one drawing each but are kept here so the window reads as
// one palette.
namespace velmora::palette
{
inline const juce::Colour text { 0xFFEDF5F6 };
inline const juce::Colour muted { 0xFFB3C3CB };
inline const juce::Colour background { 0xFF060C0F };
inline const juce::Colour panel { 0xFF10191D };
inline const juce::Colour accent { 0xFF00F7CE };

// The keyboard focus ring: a hue of its own, so that focused never reads as selected (the accent),
// and a middle lightness that stands out at better than 3:1 from both the accent and the
// window's dark background.
inline const juce::Colour focus { 0xFFB838B0 };

// Text, pointers and marks of a control whose section is bypassed.
inline const juce::Colour unpoweredText { 0xFF879097 };

// Captions, icons and readouts of a bypassed section in the window's own painting.
inline const juce::Colour dim { 0xFF788288 };
} // namespace velmora::palette
