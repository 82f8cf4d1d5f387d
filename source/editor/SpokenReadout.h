#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A readout that the window paints (a meter's level, the gate's gain reduction, the tuner's
// reading) made reachable by the keyboard and a screen reader: an invisible component over the
// painted area whose accessible value is the readout's current text, asked for when it is read.
// It draws nothing, takes no mouse clicks and posts no value changes: the reader hears it when the
// user comes to it or asks for it.
class SpokenReadout : public juce::Component
{
public:
    SpokenReadout (const juce::String& title, std::function<juce::String()> valueText);

    juce::String getValueText() const { return valueText != nullptr ? valueText() : juce::String(); }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<juce::String()> valueText;
};
