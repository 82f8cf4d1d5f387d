#include "PresetPanel.h"

#include "Palette.h"
#include "core/compat/JuceCompat.h"

using namespace velmora;

PresetPanel::PresetPanel()
{
    setOpaque (false);
    setAlwaysOnTop (true);
    // A screen reader finds the panel's texts and buttons inside it.
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    for (auto* child : std::initializer_list<juce::Component*> { &dialogTitle, &dialogMessage, &nameEditor, &okButton,
                                                                 &cancelButton })
        addAndMakeVisible (child);

    nameEditor.setComponentID ("presetName");
    dialogTitle.setFont (compat::makeFont (19.0f));
    dialogTitle.setColour (juce::Label::textColourId, palette::accent);
    dialogMessage.setColour (juce::Label::textColourId, juce::Colours::white);
    nameEditor.setColour (juce::TextEditor::backgroundColourId, palette::background);
    nameEditor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameEditor.setInputRestrictions (80);
    // In the middle of the field's height, as the buttons' texts are, not against its top edge.
    nameEditor.setJustification (juce::Justification::centredLeft);

    okButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { hide(); };

    // The field reports Return and Escape through the message queue, so a key pressed in a name
    // prompt may arrive after that prompt has given way to a question. Only a prompt that still
    // shows the field may act on it: a second Return must never confirm an overwrite or a
    // deletion that the user has not seen.
    const auto promptIsShown = [this] { return isVisible() && nameEditor.isVisible(); };
    nameEditor.onReturnKey = [this, promptIsShown]
    {
        if (promptIsShown())
            confirm();
    };
    nameEditor.onEscapeKey = [this, promptIsShown]
    {
        if (promptIsShown())
            hide();
    };
}

void PresetPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF23343E), 0.0f, 0.0f,
                                             juce::Colour (0xFF080F14), bounds.getWidth(), bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (juce::Colour (0xFF00F7CE));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 8.0f, 1.0f);
}

void PresetPanel::resized()
{
    dialogTitle.setBounds (18, 12, 474, 30);
    dialogMessage.setBounds (18, 48, 474, 65);
    nameEditor.setBounds (20, 122, 470, 32);
    okButton.setBounds (286, 189, 95, 32);
    cancelButton.setBounds (391, 189, 95, 32);
}

void PresetPanel::show (const juce::String& title, const juce::String& message, bool withNameField,
                        std::function<void()> action, const juce::String& suggestedName)
{
    dialogTitle.setText (title, juce::dontSendNotification);
    dialogMessage.setText (message, juce::dontSendNotification);
    setTitle (title);
    setDescription (message);

    // A panel that follows another one gives the focus back to where the first one found it.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && ! isParentOf (focused))
        focusBeforeShown = focused;

    nameEditor.setVisible (withNameField);
    nameEditor.setText (withNameField ? suggestedName : juce::String(), false);

    pendingAction = std::move (action);
    cancelButton.setVisible (pendingAction != nullptr);
    okButton.setVisible (true);

    if (onShownChanged != nullptr)
        onShownChanged (true);

    setVisible (true);
    toFront (false);
    repaint();

    if (withNameField)
    {
        // Focus only reaches a field on screen; typing then replaces the suggested name.
        if (nameEditor.isShowing())
            nameEditor.grabKeyboardFocus();
        nameEditor.selectAll();
    }
    else
    {
        // A question starts on Cancel, so that a stray Return never confirms it.
        auto& button = cancelButton.isVisible() ? cancelButton : okButton;
        if (button.isShowing())
            button.grabKeyboardFocus();
    }

    if (announce != nullptr)
        announce (title + (juce::String ("?.!").containsChar (title.getLastCharacter()) ? " " : ". ") + message);
}

void PresetPanel::hide()
{
    setVisible (false);
    pendingAction = nullptr;

    if (onShownChanged != nullptr)
        onShownChanged (false);

    if (auto* previous = focusBeforeShown.getComponent(); previous != nullptr && previous->isShowing() && previous->isEnabled())
        previous->grabKeyboardFocus();
    focusBeforeShown = nullptr;
}

std::unique_ptr<juce::AccessibilityHandler> PresetPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}

void PresetPanel::confirm()
{
    // The action runs with the panel closed, so that it may open the next one.
    const auto action = pendingAction;
    hide();

    if (action != nullptr)
        action();
}
