#pragma once

#include "ScreenReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The in-window panel that asks for a preset name or a confirmation, or reports a failure. It
// floats over the rest of the window, which its owner dims and disables while it is shown. It takes
// the keyboard focus while it is shown (the name field, else Cancel, else OK) and gives it back
// to where it was when it goes; a screen reader hears its message as it opens.
class PresetPanel : public juce::Component
{
public:
    PresetPanel();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The action runs once the user confirms, after the panel has closed; without an action the
    // panel is a plain message with only OK. A name field, when asked for, holds the suggested
    // name, selected so that typing replaces it.
    void show (const juce::String& title, const juce::String& message, bool withNameField, std::function<void()> action,
               const juce::String& suggestedName);
    void hide();
    void confirm();

    // Told just before the panel appears and just after it has gone.
    std::function<void (bool shown)> onShownChanged;

    // Where the message is said as the panel opens; the screen reader unless a test listens.
    velmora::Announce announce = velmora::announceToScreenReader;

    juce::Label dialogTitle, dialogMessage;
    juce::TextEditor nameEditor;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void()> pendingAction;
    juce::Component::SafePointer<juce::Component> focusBeforeShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
