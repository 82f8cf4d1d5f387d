#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dropdown of user presets. To a screen reader it is a combo box named by its title
// ("Preset") whose value is what the box shows, the preset's name with its marks, or "none".
// (The framework's own handler names a combo box by its text in some versions and by its title
// in others; this one is the same everywhere.)
class PresetBox : public juce::ComboBox
{
public:
    PresetBox() = default;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
