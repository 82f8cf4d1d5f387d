// The in-window preset dialog: a question, a message or a name prompt floating over the dimmed,
// disabled editor.

#include "VelmoraEditor.h"

#include "processor/VelmoraProcessor.h"

namespace
{
constexpr float dimmedAlpha = 0.25f;
} // namespace

void VelmoraEditor::showPresetDialog (const juce::String& title, const juce::String& message, bool withNameField,
                                      std::function<void()> action)
{
    dialogTitle.setText (title, juce::dontSendNotification);
    dialogMessage.setText (message, juce::dontSendNotification);

    nameEditor.setVisible (withNameField);
    nameEditor.setText (withNameField ? audioProcessor.getPresetName() : juce::String(), false);

    pendingAction = std::move (action);
    cancelButton.setVisible (pendingAction != nullptr);
    okButton.setVisible (true);

    for (auto* child : getChildren())
    {
        if (child != &presetPanel)
        {
            child->setEnabled (false);
            child->setAlpha (dimmedAlpha);
        }
    }

    presetPanel.setVisible (true);
    presetPanel.toFront (false);
    repaint();

    if (withNameField)
    {
        // Focus only reaches a field on screen; typing then replaces the suggested name.
        if (nameEditor.isShowing())
            nameEditor.grabKeyboardFocus();
        nameEditor.selectAll();
    }
}

void VelmoraEditor::hidePresetDialog()
{
    presetPanel.setVisible (false);
    pendingAction = nullptr;

    for (auto* child : getChildren())
    {
        if (child != &presetPanel)
        {
            child->setEnabled (true);
            child->setAlpha (1.0f);
        }
    }

    refreshPresetList (false);
    repaint();
}

void VelmoraEditor::confirmPresetDialog()
{
    // The action runs with the dialog closed, so that it may open the next one.
    const auto action = pendingAction;
    hidePresetDialog();

    if (action != nullptr)
        action();
}
