#pragma once

#include "core/parameters/ParameterDefinitions.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VelmoraProcessor;

// A button that steps through the choices of a choice parameter (the gate's Smooth / Tight, a cut
// filter's slope). A click steps to the next choice as before; to the keyboard and to a screen
// reader it is one control with its choices: it reads as a combo box whose value is the selected
// choice ("24 dB/oct"), the arrow keys select the previous or next choice, Home and End the first
// and the last, and Space or Return step on as a click does. Each change is one host gesture.
class ChoiceButton : public juce::TextButton
{
public:
    ChoiceButton (VelmoraProcessor& processor, velmora::Param param);

    bool keyPressed (const juce::KeyPress& key) override;

    int getSelectedIndex() const;
    juce::String getSelectedText() const;
    void select (int index);

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    VelmoraProcessor& processor;
    const velmora::Param param;
};
