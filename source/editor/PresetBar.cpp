// The preset strip: the dropdown of user presets with its changed and not-in-folder marks, the
// Rename and Delete enabling, and the periodic look at the folder.

#include "PresetBar.h"

#include "PartGroup.h"
#include "PresetPanel.h"
#include "core/presets/PresetLibrary.h"
#include "processor/PresetManager.h"

namespace velmora
{
int indexOfPresetNamed (const juce::Array<juce::File>& files, const juce::String& name)
{
    // Settings without a name belong to no file.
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
constexpr int listingTicks = 60; // about every two seconds

// Compares position by position, so a changed order counts as a change; the box's item IDs depend
// on that order.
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

// An empty folder path stands for the user preset folder.
PresetBar::PresetBar (velmora::PresetManager& manager, PresetPanel& dialog, juce::File folder)
    : presets (manager),
      panel (dialog),
      presetFolder (folder.getFullPathName().isEmpty() ? velmora::getUserPresetFolder() : std::move (folder))
{
    // Clicks in the gaps between the controls pass through the strip, while the controls still get
    // theirs.
    setInterceptsMouseClicks (false, true);

    for (auto* button : { &saveButton, &saveAsButton, &renameButton, &deleteButton, &resetButton })
        addAndMakeVisible (button);

    presetBox.setComponentID ("presets");
    presetBox.setTextWhenNothingSelected ("Your saved presets");
    addAndMakeVisible (presetBox);

    presetBox.onChange = [this] { loadPicked(); };
    saveButton.onClick = [this] { save (false); };
    saveAsButton.onClick = [this] { save (true); };
    renameButton.onClick = [this] { renameCurrent(); };
    deleteButton.onClick = [this] { deleteCurrent(); };
    resetButton.onClick = [this] { reset(); };

    // With no files, no name and no change this returns early and the placeholder text stays, but
    // Rename and Delete are already disabled by then.
    refreshList (false);
}

void PresetBar::resized()
{
    // The rectangles below are in window coordinates; with the strip at 600, 20 the Reset button
    // lands at 385, 0.
    const auto place = [this] (juce::Component& c, juce::Rectangle<int> windowBounds)
    { c.setBounds (windowBounds - getPosition()); };

    place (presetBox, { 600, 20, 210, 32 });
    place (saveButton, { 820, 20, 65, 32 });
    place (saveAsButton, { 892, 20, 83, 32 });
    place (resetButton, { 985, 20, 65, 32 });
    place (renameButton, { 820, 58, 65, 27 });
    place (deleteButton, { 892, 58, 83, 27 });
}

std::unique_ptr<juce::AccessibilityHandler> PresetBar::createAccessibilityHandler()
{
    return makePartGroupHandler (*this);
}

void PresetBar::refresh (int ticksElapsed)
{
    // refreshList reads the folder, so an ordinary tick compares only the changed mark. The call
    // stores the new mark, so one flip triggers one refresh.
    if (presets.isPresetDirty() != shownPresetDirty)
        refreshList (false);

    // Also catches preset files added or removed outside the plug-in.
    ticksSinceListing += ticksElapsed;
    // Ticks beyond the limit are dropped: in steps of 8 the listing runs at 64 and counting
    // restarts from 0.
    if (ticksSinceListing >= listingTicks)
    {
        ticksSinceListing = 0;
        refreshList (false);
    }
}

void PresetBar::refreshList (bool force)
{
    auto files = velmora::listPresetFiles (presetFolder);
    const auto name = presets.getPresetName();
    const bool dirty = presets.isPresetDirty();

    const int currentId = velmora::indexOfPresetNamed (files, name) + 1; // 0 when none is listed
    const bool canEditCurrent = currentId != 0 && ! panel.isVisible();
    // Set before the early return below, because the panel can open or close while the list stays
    // the same.
    renameButton.setEnabled (canEditCurrent);
    deleteButton.setEnabled (canEditCurrent);

    if (! force && sameFiles (files, presetFiles) && name == shownPresetName && dirty == shownPresetDirty)
        return;

    presetFiles = std::move (files);
    shownPresetName = name;
    shownPresetDirty = dirty;

    // Rebuilding must stay silent: a notification would run loadPicked and load a preset over the
    // current settings.
    presetBox.clear (juce::dontSendNotification);
    // IDs start at 1 because 0 means no selection; loadPicked subtracts the 1 again to index
    // presetFiles.
    for (int i = 0; i < presetFiles.size(); ++i)
        presetBox.addItem (presetFiles.getReference (i).getFileNameWithoutExtension(), i + 1);

    // A changed preset selects nothing, so that picking it again reloads it from its file.
    presetBox.setSelectedId (dirty ? 0 : currentId, juce::dontSendNotification);

    // The text goes in after the selection, which would replace it. A changed "Warm" reads "Warm
    // *"; if its file is not listed it reads "Warm (not in preset folder)", changed or not.
    if (dirty && currentId != 0)
        presetBox.setText (name + " *", juce::dontSendNotification);
    else if (currentId == 0 && name.isNotEmpty())
        presetBox.setText (name + " (not in preset folder)", juce::dontSendNotification);
}
