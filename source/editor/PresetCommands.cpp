// What the preset strip does: load a picked preset, Save, Save As, Rename, Delete and Reset.
// Overwriting and deleting are always asked first, every failure is reported, and Save, Rename
// and Delete never touch the current control values.

#include "PresetBar.h"
#include "PresetPanel.h"
#include "core/presets/PresetLibrary.h"
#include "processor/PresetManager.h"

#include <utility>

namespace
{
using Reasons = velmora::PresetManager::Reasons;

const juce::String messageTitle ("Preset");
const juce::String savePromptMessage ("Enter a name for these settings. It will appear in the preset dropdown.");
const juce::String renamePromptMessage ("Enter a new name. The saved settings will be kept.");

juce::String quoted (const juce::File& file) { return "\"" + file.getFileNameWithoutExtension() + "\""; }
} // namespace

void PresetBar::showPanel (const juce::String& title, const juce::String& message, bool withNameField,
                           std::function<void()> action)
{
    panel.show (title, message, withNameField, std::move (action), presets.getPresetName());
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

    if (const auto loaded = presets.loadPresetFile (presetFiles.getReference (index)); loaded.failed())
        showMessage (loaded.getErrorMessage());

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
    const auto name = presets.getPresetName();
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
        askAgain (Reasons::saveNameRefused, typed, [this] { confirmSavePrompt(); });
    else
        saveUserPreset (name);
}

void PresetBar::saveUserPreset (const juce::String& name)
{
    juce::File target;
    if (const auto chosen = presets.chooseSaveTarget (presetFolder, name, target); chosen.failed())
    {
        showMessage (chosen.getErrorMessage());
        return;
    }

    if (target.existsAsFile())
        showPanel ("Overwrite preset?", "Replace the saved settings in " + quoted (target) + "?", false,
                   [this, target] { writePresetAndRefresh (target); });
    else
        writePresetAndRefresh (target);
}

void PresetBar::writePresetAndRefresh (const juce::File& file)
{
    if (const auto saved = presets.savePresetFile (file); saved.failed())
        showMessage (saved.getErrorMessage());
    else
        refreshList (false);
}

void PresetBar::renameCurrent()
{
    const int index = velmora::indexOfPresetNamed (presetFiles, presets.getPresetName());
    if (index < 0)
        return;

    const auto file = presetFiles[index];
    showPanel ("Rename preset", renamePromptMessage, true, [this, file] { renamePreset (file); });
}

void PresetBar::renamePreset (const juce::File& file)
{
    // A refused or taken name is asked again; a failed move is only reported.
    const auto typed = panel.nameEditor.getText();
    if (const auto check = presets.checkNewName (file, typed); check.failed())
    {
        askAgain (check.getErrorMessage(), typed, [this, file] { renamePreset (file); });
        return;
    }

    if (const auto renamed = presets.renamePresetFile (file, typed); renamed.failed())
        showMessage (renamed.getErrorMessage());
    else
        refreshList (false);
}

void PresetBar::deleteCurrent()
{
    const int index = velmora::indexOfPresetNamed (presetFiles, presets.getPresetName());
    if (index < 0)
        return;

    const auto file = presetFiles[index];
    showPanel ("Delete preset?", "Permanently delete " + quoted (file) + "? Your current controls will be kept.", false,
               [this, file] { deletePreset (file); });
}

void PresetBar::deletePreset (const juce::File& file)
{
    if (const auto deleted = presets.deletePresetFile (file); deleted.failed())
        showMessage (deleted.getErrorMessage());
    else
        refreshList (false);
}

// Reset asks nothing, so a click by mistake must be easy to take back: the settings before it are
// kept until the next Reset, and Ctrl+Z brings them back while the defaults are still untouched.
void PresetBar::reset()
{
    settingsBeforeReset = presets.copyStateForWriting();
    presets.resetToDefaults();
    refreshList (false);
}

bool PresetBar::undoReset()
{
    const auto before = std::exchange (settingsBeforeReset, juce::ValueTree());
    const bool untouchedSinceReset = presets.getPresetName().isEmpty() && ! presets.isPresetDirty();
    if (! before.isValid() || ! untouchedSinceReset || ! presets.applyStateTree (before, false))
        return false;

    refreshList (false);
    return true;
}
