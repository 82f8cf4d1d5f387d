#pragma once

#include <juce_graphics/juce_graphics.h>

// The section icons, in window coordinates, to be stroked next to their captions.
namespace velmora::icons
{
juce::Path gate();  // a transient rising out of a flat line
juce::Path eq();    // a bell curve
juce::Path tuner(); // a tuning fork
} // namespace velmora::icons
