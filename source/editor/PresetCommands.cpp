// What the preset strip does: load a picked preset, Save, Save As, Rename, Delete and Reset.
// Overwriting and deleting are always asked first, every failure is reported, and Save, Rename
// and Delete never touch the current control values.

#include "PresetStrip.h"
#include "VelmoraEditor.h"
#include "presets/PresetLibrary.h"
#include "processor/VelmoraProcessor.h"

namespace
{
const juce::String messageTitle ("Preset");
const juce::String savePromptMessage ("Enter a name for these settings. It will appear in the preset dropdown.");
const juce::String renamePromptMessage ("Enter a new name. The saved settings will be kept.");

const juce::String loadFailed ("Could not load this preset. Your settings have been kept.");
const juce::String saveFailed ("Could not save this preset. Check that the preset folder is writable.");
const juce::String folderFailed ("Could not create the user preset folder.");
const juce::String saveNameRefused (
    "Use 1-80 characters and avoid reserved names or filename characters such as / \\ : * ? < > |.");
const juce::String renameNameRefused ("Choose a valid preset name of 1-80 characters.");
const juce::String nameInUse ("That name is already in use. Choose a different name.");
const juce::String renameFailed ("Could not rename this preset.");
const juce::String deleteFailed ("Could not delete this preset.");

juce::String quoted (const juce::File& file) { return "\"" + file.getFileNameWithoutExtension() + "\""; }

void showMessage (VelmoraEditor& editor, const juce::String& text) { editor.showPresetDialog (messageTitle, text, false, {}); }

// A refused name is reported with the name field still holding what the user typed, and OK tries
// that field again, so a typing slip never costs the whole name.
void askAgain (VelmoraEditor& editor, const juce::String& text, const juce::String& typed, std::function<void()> retry)
{
    editor.showPresetDialog (messageTitle, text, true, std::move (retry));
    editor.nameEditor.setText (typed, false);
    editor.nameEditor.selectAll();
}

void confirmSavePrompt (VelmoraEditor& editor)
{
    const auto typed = editor.nameEditor.getText();
    const auto name = velmora::validatePresetName (typed);

    if (name.isEmpty())
        askAgain (editor, saveNameRefused, typed, [&editor] { confirmSavePrompt (editor); });
    else
        editor.saveUserPreset (name);
}

void showSavePrompt (VelmoraEditor& editor, const juce::String& title)
{
    editor.showPresetDialog (title, savePromptMessage, true, [&editor] { confirmSavePrompt (editor); });
}

bool isNameListed (const juce::File& folder, const juce::String& name)
{
    for (const auto& file : velmora::listPresetFiles (folder))
        if (file.getFileNameWithoutExtension().equalsIgnoreCase (name))
            return true;

    return false;
}

void renamePreset (VelmoraEditor& editor, const juce::File& file)
{
    const auto typed = editor.nameEditor.getText();
    const auto name = velmora::validatePresetName (typed);
    const auto retry = [&editor, file] { renamePreset (editor, file); };

    if (name.isEmpty())
    {
        askAgain (editor, renameNameRefused, typed, retry);
        return;
    }

    if (name == file.getFileNameWithoutExtension())
        return;

    const auto folder = file.getParentDirectory();
    const auto target = velmora::presetFileFor (folder, name);
    if (target == juce::File())
    {
        askAgain (editor, renameNameRefused, typed, retry);
        return;
    }

    // A name differing only in letter case counts as taken, the preset's own included. Moving
    // would also replace whatever holds the target path, so an unlisted entry there counts too.
    if (isNameListed (folder, name) || target.exists())
    {
        askAgain (editor, nameInUse, typed, retry);
        return;
    }

    if (! file.moveFileTo (target))
    {
        showMessage (editor, renameFailed);
        return;
    }

    // The new name clears the changed flag; a rename leaves the controls as they were, so a
    // changed preset stays marked as changed.
    editor.audioProcessor.renamePreset (name);

    editor.refreshPresetList (false);
}

void deletePreset (VelmoraEditor& editor, const juce::File& file)
{
    if (! file.deleteFile())
    {
        showMessage (editor, deleteFailed);
        return;
    }

    editor.audioProcessor.setPresetName ({});
    editor.refreshPresetList (false);
}
} // namespace

void VelmoraEditor::loadPresetCommand()
{
    const int index = presetBox.getSelectedId() - 1;
    if (! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    if (! audioProcessor.loadPresetFile (presetFiles.getReference (index)))
        showMessage (*this, loadFailed);

    // Forced, so that a failed pick goes back to showing the current preset.
    refreshPresetList (true);
}

void VelmoraEditor::savePresetCommand (bool saveAs)
{
    if (saveAs)
    {
        showSavePrompt (*this, "Save preset as");
        return;
    }

    // The check only decides whether to ask: an acceptable current name is saved as it is.
    const auto name = audioProcessor.getPresetName();
    if (velmora::validatePresetName (name).isNotEmpty())
        saveUserPreset (name);
    else
        showSavePrompt (*this, "Save preset");
}

void VelmoraEditor::saveUserPreset (const juce::String& name)
{
    if (presetFolder.createDirectory().failed())
    {
        showMessage (*this, folderFailed);
        return;
    }

    auto target = velmora::presetFileFor (presetFolder, name);
    if (target == juce::File())
    {
        askAgain (*this, saveNameRefused, name, [this] { confirmSavePrompt (*this); });
        return;
    }

    // An existing preset of that name in another letter case is replaced, keeping its spelling.
    for (const auto& file : velmora::listPresetFiles (presetFolder))
    {
        if (file.getFileNameWithoutExtension().equalsIgnoreCase (name))
        {
            target = file;
            break;
        }
    }

    if (target.existsAsFile())
        showPresetDialog ("Overwrite preset?", "Replace the saved settings in " + quoted (target) + "?", false,
                          [this, target] { writePresetAndRefresh (target); });
    else
        writePresetAndRefresh (target);
}

void VelmoraEditor::writePresetAndRefresh (const juce::File& file)
{
    if (audioProcessor.savePresetFile (file))
        refreshPresetList (false);
    else
        showMessage (*this, saveFailed);
}

void VelmoraEditor::renamePresetCommand()
{
    const int index = velmora::indexOfPresetNamed (presetFiles, audioProcessor.getPresetName());
    if (index < 0)
        return;

    const auto file = presetFiles[index];
    showPresetDialog ("Rename preset", renamePromptMessage, true, [this, file] { renamePreset (*this, file); });
}

void VelmoraEditor::deletePresetCommand()
{
    const int index = velmora::indexOfPresetNamed (presetFiles, audioProcessor.getPresetName());
    if (index < 0)
        return;

    const auto file = presetFiles[index];
    showPresetDialog ("Delete preset?", "Permanently delete " + quoted (file) + "? Your current controls will be kept.",
                      false, [this, file] { deletePreset (*this, file); });
}

void VelmoraEditor::resetPresetCommand()
{
    audioProcessor.resetToDefaults();
    refreshPresetList (false);
}
