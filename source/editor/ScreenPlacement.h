#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velmora
{
// Moves a window that reaches past the usable area of its screen back onto it, never resizing
// it. A window larger than the area keeps its top left corner on the screen, where its title bar
// and the first controls are.
void keepOnScreen (juce::Component& window, juce::Rectangle<int> userArea);
} // namespace velmora
