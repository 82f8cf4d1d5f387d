// The preset strip: the dropdown of user presets with its changed and not-in-folder marks, the
// Rename and Delete enabling, and the wiring of the strip and the dialog to their commands.

#include "PresetStrip.h"

#include "VelmoraEditor.h"
#include "presets/PresetLibrary.h"
#include "processor/VelmoraProcessor.h"

namespace velmora
{
int indexOfPresetNamed (const juce::Array<juce::File>& files, const juce::String& name)
{
    if (name.isEmpty())
        return -1;

    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFileNameWithoutExtension() == name)
            return i;

    return -1;
}
} // namespace velmora

namespace
{
bool sameFiles (const juce::Array<juce::File>& a, const juce::Array<juce::File>& b)
{
    if (a.size() != b.size())
        return false;

    for (int i = 0; i < a.size(); ++i)
        if (! a.getReference (i).getFullPathName().equalsIgnoreCase (b.getReference (i).getFullPathName()))
            return false;

    return true;
}
} // namespace

void VelmoraEditor::refreshPresetList (bool force)
{
    auto files = velmora::listPresetFiles (presetFolder);
    const auto name = audioProcessor.getPresetName();
    const bool dirty = audioProcessor.isPresetDirty();

    const int currentId = velmora::indexOfPresetNamed (files, name) + 1; // 0 when none is listed
    const bool canEditCurrent = currentId != 0 && ! presetPanel.isVisible();
    renameButton.setEnabled (canEditCurrent);
    deleteButton.setEnabled (canEditCurrent);

    if (! force && sameFiles (files, presetFiles) && name == shownPresetName && dirty == shownPresetDirty)
        return;

    presetFiles = std::move (files);
    shownPresetName = name;
    shownPresetDirty = dirty;

    presetBox.clear (juce::dontSendNotification);
    for (int i = 0; i < presetFiles.size(); ++i)
        presetBox.addItem (presetFiles.getReference (i).getFileNameWithoutExtension(), i + 1);

    // A changed preset selects nothing, so that picking it again reloads it from its file.
    presetBox.setSelectedId (dirty ? 0 : currentId, juce::dontSendNotification);

    if (dirty && currentId != 0)
        presetBox.setText (name + " *", juce::dontSendNotification);
    else if (currentId == 0 && name.isNotEmpty())
        presetBox.setText (name + " (not in preset folder)", juce::dontSendNotification);
}

void VelmoraEditor::connectPresetStrip()
{
    presetBox.onChange = [this] { loadPresetCommand(); };
    saveButton.onClick = [this] { savePresetCommand (false); };
    saveAsButton.onClick = [this] { savePresetCommand (true); };
    renameButton.onClick = [this] { renamePresetCommand(); };
    deleteButton.onClick = [this] { deletePresetCommand(); };
    resetButton.onClick = [this] { resetPresetCommand(); };

    okButton.onClick = [this] { confirmPresetDialog(); };
    cancelButton.onClick = [this] { hidePresetDialog(); };

    // The field reports Return and Escape through the message queue, so a key pressed in a name
    // prompt may arrive after that prompt has given way to a question. Only a prompt that still
    // shows the field may act on it: a second Return must never confirm an overwrite or a
    // deletion that the user has not seen.
    const auto promptIsShown = [this] { return presetPanel.isVisible() && nameEditor.isVisible(); };
    nameEditor.onReturnKey = [this, promptIsShown]
    {
        if (promptIsShown())
            confirmPresetDialog();
    };
    nameEditor.onEscapeKey = [this, promptIsShown]
    {
        if (promptIsShown())
            hidePresetDialog();
    };
}
