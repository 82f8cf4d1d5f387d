/*
 * Gives the preset dropdown a screen reader handler that asks the box at each query and keeps no
 * copy of its text or popup state. PresetBoxHandler supplies the role, the actions and the open or
 * closed state, and passes a ShownPreset to the framework for the value. Both hold a reference to
 * the box, so neither may outlive it.
 */
#include "PresetBox.h"

namespace
{
class ShownPreset : public juce::AccessibilityTextValueInterface
{
public:
    explicit ShownPreset (juce::ComboBox& b) : box (b) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return box.getText().isEmpty() ? juce::String ("none") : box.getText(); }
    // Does nothing, in keeping with isReadOnly; a preset is picked through the popup.
    void setValueAsString (const juce::String&) override {}

private:
    juce::ComboBox& box;
};

class PresetBoxHandler : public juce::AccessibilityHandler
{
public:
    explicit PresetBoxHandler (juce::ComboBox& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&b] { b.showPopup(); })
                                          .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.showPopup(); }),
                                      Interfaces { std::make_unique<ShownPreset> (b) }),
          box (b)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

    juce::String getHelp() const override { return box.getTooltip(); }

private:
    juce::ComboBox& box;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> PresetBox::createAccessibilityHandler()
{
    return std::make_unique<PresetBoxHandler> (*this);
}
