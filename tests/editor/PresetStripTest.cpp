/*
 * Checks what the preset dropdown shows against the processor's preset state and the files in the
 * preset folder. A table of situations runs twice, once set up before the editor opens and once
 * while it is open, so construction and periodic refresh must reach the same display. Further
 * tests pick presets through the box, change files on disk behind a running editor, and check
 * which folder an editor uses. Refreshes are driven by calling tick, not by waiting for a timer.
 */
#include "PresetStripFixture.h"

namespace
{
using Items = std::vector<juce::String>;

struct ShownCase
{
    const char* situation;
    // Touches only the processor, never the editor, so the same step can run before or after the
    // editor is created.
    std::function<void (PresetRig&)> arrange;
    // "(none)" is what the rig's selectedItem returns when the box has selected ID 0.
    const char* selected;
    // Kept apart from the selection because the box can show text that is no list item, such as
    // "Lead *".
    const char* text;
    // One flag serves both buttons, since rename and delete need the same thing: a current preset
    // whose file is in the folder.
    bool renameAndDelete;
};

// "Lead" and "Clean" are in the folder; the processor then gets into the situation.
const std::vector<ShownCase> shownCases {
    { "no preset", [] (PresetRig&) {}, "(none)", "", false },
    { "no preset, controls moved", [] (PresetRig& r) { testutil::setPlain (r.processor, Param::input, 3.0f); }, "(none)", "",
      false },
    { "listed preset", [] (PresetRig& r) { r.processor.getPresetManager().loadPresetFile (r.folder.getChildFile ("Lead.velmora")); },
      "Lead", "Lead", true },
    { "listed preset, changed",
      [] (PresetRig& r)
      {
          r.processor.getPresetManager().loadPresetFile (r.folder.getChildFile ("Lead.velmora"));
          // The change has to follow the load, because loading sets the parameters again and would
          // undo it.
          testutil::setPlain (r.processor, Param::mudDb, 1.0f);
      },
      "(none)", "Lead *", true },
    { "name without a file", [] (PresetRig& r) { r.processor.getPresetManager().setPresetName ("Gone"); }, "(none)",
      "Gone (not in preset folder)", false },
    { "name without a file, changed",
      [] (PresetRig& r)
      {
          r.processor.getPresetManager().setPresetName ("Gone");
          // The text stays the same as without the change: a name with no file gets its folder
          // note but no asterisk.
          testutil::setPlain (r.processor, Param::mudDb, 1.0f);
      },
      "(none)", "Gone (not in preset folder)", false },
    { "name differing from its file in letter case", [] (PresetRig& r) { r.processor.getPresetManager().setPresetName ("lead"); },
      "(none)", "lead (not in preset folder)", false },
};

void expectShown (PresetRig& rig, const ShownCase& c)
{
    // "Lead" is written first, so this order also shows that the list is sorted rather than in
    // order of creation.
    EXPECT_EQ (rig.items(), (Items { "Clean", "Lead" }));
    EXPECT_EQ (rig.selectedItem(), juce::String (c.selected));
    EXPECT_EQ (rig.bar().presetBox.getText(), juce::String (c.text));
    EXPECT_EQ (rig.bar().renameButton.isEnabled(), c.renameAndDelete);
    EXPECT_EQ (rig.bar().deleteButton.isEnabled(), c.renameAndDelete);
}
} // namespace

TEST (PresetStrip, DropdownShowsTheCurrentPresetWithItsMarks)
{
    for (const auto& c : shownCases)
    {
        SCOPED_TRACE (c.situation);
        {
            SCOPED_TRACE ("editor opened afterwards");
            // A fresh rig for each half of each case keeps one situation's preset name and
            // parameter changes out of the next.
            PresetRig rig;
            rig.writePreset ("Lead");
            rig.writePreset ("Clean");
            c.arrange (rig);
            rig.openEditor();
            expectShown (rig, c);
        }
        {
            SCOPED_TRACE ("editor open meanwhile, after the periodic refresh");
            PresetRig rig;
            rig.writePreset ("Lead");
            rig.writePreset ("Clean");
            rig.openEditor();
            c.arrange (rig);
            // Sixty ticks are enough for one periodic refresh, wherever it stands in its cycle.
            rig.tick (60);
            expectShown (rig, c);
        }
    }

    // With nothing shown, the box draws its faded hint.
    PresetRig rig;
    rig.openEditor();
    EXPECT_TRUE (rig.items().empty());
    EXPECT_TRUE (rig.bar().presetBox.getText().isEmpty());
    EXPECT_EQ (rig.bar().presetBox.getTextWhenNothingSelected(), juce::String ("Your saved presets"));
}

TEST_F (PresetStripTest, PickingLoadsAndAChangeIsMarkedOnTheNextTick)
{
    rig.writePreset ("Lead");
    rig.openEditor();
    // Moves the parameters away from the values stored in "Lead", so that finding those values
    // afterwards proves the pick loaded them.
    presettest::setAll (rig.processor, presettest::baselineValues);

    ASSERT_TRUE (rig.pick ("Lead"));
    presettest::expectValues (rig.processor, presettest::sourceValues);
    EXPECT_EQ (rig.processor.getPresetManager().getPresetName(), juce::String ("Lead"));
    EXPECT_FALSE (rig.processor.getPresetManager().isPresetDirty());
    EXPECT_EQ (rig.bar().presetBox.getText(), juce::String ("Lead"));

    testutil::setPlain (rig.processor, Param::threshold, -20.0f);
    rig.tick();
    EXPECT_EQ (rig.bar().presetBox.getText(), juce::String ("Lead *"));
    // Clearing the selection while the text reads "Lead *" is what makes the second pick below
    // work: the box reports a pick only when it differs from the selected item.
    EXPECT_EQ (rig.selectedItem(), juce::String ("(none)"));
    EXPECT_TRUE (rig.bar().renameButton.isEnabled());
    EXPECT_TRUE (rig.bar().deleteButton.isEnabled());

    // Picking the changed preset again reverts the change.
    ASSERT_TRUE (rig.pick ("Lead"));
    presettest::expectValues (rig.processor, presettest::sourceValues);
    EXPECT_EQ (rig.bar().presetBox.getText(), juce::String ("Lead"));
    EXPECT_FALSE (rig.processor.getPresetManager().isPresetDirty());
}

TEST_F (PresetStripTest, FilesChangedOutsideThePlugInShowUpWithinSixtyTicks)
{
    const auto lead = rig.writePreset ("Lead");
    rig.openEditor();
    ASSERT_TRUE (rig.pick ("Lead"));
    rig.tick (7); // the periodic refresh is somewhere in its cycle

    ASSERT_TRUE (lead.moveFileTo (rig.folder.getChildFile ("Lead 2.velmora")));
    // Written by a separate processor inside the rig, so the preset current in the tested
    // processor stays "Lead".
    rig.writePreset ("Bass");

    int ticks = 0;
    // Counts ticks until the list first differs from the old one. The cap of 100 lies above the
    // permitted 60, so a late refresh fails the check below instead of looping forever.
    while (rig.items() == Items { "Lead" } && ticks < 100)
    {
        rig.tick();
        ++ticks;
    }
    EXPECT_LE (ticks, 60);
    EXPECT_EQ (rig.items(), (Items { "Bass", "Lead 2" }));
    // The rename on disk does not carry the current preset along: the processor still holds the
    // name "Lead", which no longer has a file.
    EXPECT_EQ (rig.bar().presetBox.getText(), juce::String ("Lead (not in preset folder)"));
    EXPECT_FALSE (rig.bar().renameButton.isEnabled());
    EXPECT_FALSE (rig.bar().deleteButton.isEnabled());

    // A file that disappears drops out of the list too.
    ASSERT_TRUE (rig.folder.getChildFile ("Bass.velmora").deleteFile());
    rig.tick (60);
    EXPECT_EQ (rig.items(), (Items { "Lead 2" }));
}

TEST (PresetStrip, EditorWithoutAFolderUsesTheUserPresetFolder)
{
    VelmoraProcessor processor;
    {
        // The inner scope destroys this editor before the second one is made on the same
        // processor.
        VelmoraEditor editor (processor);
        EXPECT_EQ (editor.getPresetBar().getFolder(), velmora::getUserPresetFolder());
    }

    // Declared before the editor, so it is destroyed after it and the folder outlasts its user.
    presettest::ScratchFolder scratch;
    VelmoraEditor withFolder (processor, scratch.folder);
    EXPECT_EQ (withFolder.getPresetBar().getFolder(), scratch.folder);
}
