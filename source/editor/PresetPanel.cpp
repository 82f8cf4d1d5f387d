#include "PresetPanel.h"

void PresetPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF23343E), 0.0f, 0.0f,
                                             juce::Colour (0xFF080F14), bounds.getWidth(), bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (juce::Colour (0xFF00F7CE));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 8.0f, 1.0f);
}
