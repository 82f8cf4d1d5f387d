#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The in-window panel that asks for a preset name or a confirmation. It only paints its frame; its
// title, message, name field and buttons belong to the editor, which adds them as children.
class PresetPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
};
