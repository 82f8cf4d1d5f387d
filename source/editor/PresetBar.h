#pragma once

#include "PresetBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PresetPanel;

namespace velmora
{
class PresetManager;

// Position of the listed preset file whose base name is exactly the name, letter case included,
// or -1. This is how the bar recognises the current preset's file.
int indexOfPresetNamed (const juce::Array<juce::File>& files, const juce::String& name);
} // namespace velmora

// The preset strip at the top right of the window: the dropdown of user presets with its changed
// and not-in-folder marks, and the Save, Save As, Reset, Rename and Delete buttons. It asks and
// reports through the naming panel. It paints nothing of its own; its caption is in the backdrop.
class PresetBar : public juce::Component
{
public:
    PresetBar (velmora::PresetManager& presets, PresetPanel& panel, juce::File presetFolder);

    // The window bounds of the strip.
    static juce::Rectangle<int> getWindowBounds() noexcept { return { 600, 20, 450, 65 }; }

    // One refresh tick, as long as ticksElapsed ticks at the full rate: a change to the current
    // preset shows at once, files added or removed outside the plug-in within about two seconds.
    void refresh (int ticksElapsed = 1);

    // Brings the box and the Rename and Delete buttons up to date with the current preset and the
    // folder; unless forced, the box is only rebuilt when what it shows has changed.
    void refreshList (bool force);

    // Saves the current settings into the file, then shows it (or reports the failure).
    void writePresetAndRefresh (const juce::File& file);

    // Brings back the settings (and the preset name) that the last Reset cleared, as long as
    // nothing has changed since; once only. False when there is nothing to bring back.
    bool undoReset();

    const juce::File& getFolder() const noexcept { return presetFolder; }
    bool isShowingChangedPreset() const noexcept { return shownPresetDirty; }

    juce::TextButton saveButton { "Save" }, saveAsButton { "Save As" }, renameButton { "Rename" },
        deleteButton { "Delete" }, resetButton { "Reset" };
    PresetBox presetBox;

private:
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void showPanel (const juce::String& title, const juce::String& message, bool withNameField, std::function<void()> action);
    void showMessage (const juce::String& text);
    void askAgain (const juce::String& text, const juce::String& typed, std::function<void()> retry);

    // What the dropdown and the buttons do.
    void loadPicked();
    void save (bool saveAs);
    void showSavePrompt (const juce::String& title);
    void confirmSavePrompt();
    void saveUserPreset (const juce::String& name);
    void renameCurrent();
    void renamePreset (const juce::File& file);
    void deleteCurrent();
    void deletePreset (const juce::File& file);
    void reset();

    velmora::PresetManager& presets;
    PresetPanel& panel;
    const juce::File presetFolder;

    juce::ValueTree settingsBeforeReset;
    juce::Array<juce::File> presetFiles; // as listed in the box
    juce::String shownPresetName;
    bool shownPresetDirty = false;
    int ticksSinceListing = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
