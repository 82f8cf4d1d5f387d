#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing pieces shared by the look and feel, the window painting and the tuner panel.
namespace velmora
{
// Name of the component property that tells the look whether a control's section is switched on.
// A plain string, so that no Identifier is built during static initialisation.
constexpr const char* sectionPoweredProperty = "sectionPowered";

// A control counts as powered unless its section has marked it otherwise.
bool isSectionPowered (const juce::Component& component);
void setSectionPowered (juce::Component& component, bool powered);

// Soft accent halo fading out at the radius.
void drawGlow (juce::Graphics& g, juce::Point<float> centre, float radius, float alpha);

// The rounded, shaded face of buttons, the preset box, slider text boxes and thumbs.
void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool highlighted, bool enabled);

// Stroke style of every line, arc and icon of the window.
juce::PathStrokeType strokeOf (float thickness);

// One line of the window's own text in the default typeface; kerned text is spaced by 0.12 of its
// height. Too long a text ends in an ellipsis.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, float height, juce::Colour colour,
               juce::Justification justification, bool kerned = false);
} // namespace velmora
