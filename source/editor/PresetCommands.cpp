// What the preset strip does: load a picked preset, Save, Save As, Rename, Delete and Reset.
// Overwriting and deleting are always asked first, every failure is reported, and Save, Rename
// and Delete never touch the current control values.

#include "PresetBar.h"
#include "PresetPanel.h"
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

bool isNameListed (const juce::File& folder, const juce::String& name)
{
    for (const auto& file : velmora::listPresetFiles (folder))
        if (file.getFileNameWithoutExtension().equalsIgnoreCase (name))
            return true;

    return false;
}
} // namespace

void PresetBar::showPanel (const juce::String& title, const juce::String& message, bool withNameField,
                           std::function<void()> action)
{
    panel.show (title, message, withNameField, std::move (action), processor.getPresetName());
}

void PresetBar::showMessage (const juce::String& text) { showPanel (messageTitle, text, false, {}); }

// A refused name is reported with the name field still holding what the user typed, and OK tries
// that field again, so a typing slip never costs the whole name.
void PresetBar::askAgain (const juce::String& text, const juce::String& typed, std::function<void()> retry)
{
    showPanel (messageTitle, text, true, std::move (retry));
    panel.nameEditor.setText (typed, false);
    panel.nameEditor.selectAll();
}

void PresetBar::loadPicked()
{
    const int index = presetBox.getSelectedId() - 1;
    if (! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    if (! processor.loadPresetFile (presetFiles.getReference (index)))
        showMessage (loadFailed);

    // Forced, so that a failed pick goes back to showing the current preset.
    refreshList (true);
}

void PresetBar::save (bool saveAs)
{
    if (saveAs)
    {
        showSavePrompt ("Save preset as");
        return;
    }

    // The check only decides whether to ask: an acceptable current name is saved as it is.
    const auto name = processor.getPresetName();
    if (velmora::validatePresetName (name).isNotEmpty())
        saveUserPreset (name);
    else
        showSavePrompt ("Save preset");
}

void PresetBar::showSavePrompt (const juce::String& title)
{
    showPanel (title, savePromptMessage, true, [this] { confirmSavePrompt(); });
}

void PresetBar::confirmSavePrompt()
{
    const auto typed = panel.nameEditor.getText();
    const auto name = velmora::validatePresetName (typed);

    if (name.isEmpty())
        askAgain (saveNameRefused, typed, [this] { confirmSavePrompt(); });
    else
        saveUserPreset (name);
}

void PresetBar::saveUserPreset (const juce::String& name)
{
    if (presetFolder.createDirectory().failed())
    {
        showMessage (folderFailed);
        return;
    }

    auto target = velmora::presetFileFor (presetFolder, name);
    if (target == juce::File())
    {
        askAgain (saveNameRefused, name, [this] { confirmSavePrompt(); });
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
        showPanel ("Overwrite preset?", "Replace the saved settings in " + quoted (target) + "?", false,
                   [this, target] { writePresetAndRefresh (target); });
    else
        writePresetAndRefresh (target);
}

void PresetBar::writePresetAndRefresh (const juce::File& file)
{
    if (processor.savePresetFile (file))
        refreshList (false);
    else
        showMessage (saveFailed);
}

void PresetBar::renameCurrent()
{
    const int index = velmora::indexOfPresetNamed (presetFiles, processor.getPresetName());
    if (index < 0)
        return;

    const auto file = presetFiles[index];
    showPanel ("Rename preset", renamePromptMessage, true, [this, file] { renamePreset (file); });
}

void PresetBar::renamePreset (const juce::File& file)
{
    const auto typed = panel.nameEditor.getText();
    const auto name = velmora::validatePresetName (typed);
    const auto retry = [this, file] { renamePreset (file); };

    if (name.isEmpty())
    {
        askAgain (renameNameRefused, typed, retry);
        return;
    }

    if (name == file.getFileNameWithoutExtension())
        return;

    const auto folder = file.getParentDirectory();
    const auto target = velmora::presetFileFor (folder, name);
    if (target == juce::File())
    {
        askAgain (renameNameRefused, typed, retry);
        return;
    }

    // A name differing only in letter case counts as taken, the preset's own included. Moving
    // would also replace whatever holds the target path, so an unlisted entry there counts too.
    if (isNameListed (folder, name) || target.exists())
    {
        askAgain (nameInUse, typed, retry);
        return;
    }

    if (! file.moveFileTo (target))
    {
        showMessage (renameFailed);
        return;
    }

    // The new name clears the changed flag; a rename leaves the controls as they were, so a
    // changed preset stays marked as changed.
    processor.renamePreset (name);

    refreshList (false);
}

void PresetBar::deleteCurrent()
{
    const int index = velmora::indexOfPresetNamed (presetFiles, processor.getPresetName());
    if (index < 0)
        return;

    const auto file = presetFiles[index];
    showPanel ("Delete preset?", "Permanently delete " + quoted (file) + "? Your current controls will be kept.", false,
               [this, file] { deletePreset (file); });
}

void PresetBar::deletePreset (const juce::File& file)
{
    if (! file.deleteFile())
    {
        showMessage (deleteFailed);
        return;
    }

    processor.setPresetName ({});
    refreshList (false);
}

void PresetBar::reset()
{
    processor.resetToDefaults();
    refreshList (false);
}
