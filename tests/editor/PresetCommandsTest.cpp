/*
 * Drives the preset strip of an open editor with button presses, typed names and dropdown picks,
 * then checks the folder's files, the preset manager's name and dirty flag, the controls and the
 * dialog. The main cases are rows of one table: arrange() brings a new rig to the row's start, the
 * row's act plays the user, and one test compares the outcome with the row. The tests after the
 * table cover a missing folder, paths that cannot be written, refused names and their correction
 * in place. A preset file added while the editor is open needs enough ticks for the strip to look
 * at its folder again.
 */
#include "PresetStripFixture.h"

namespace
{
using Names = std::vector<juce::String>;
using presettest::baselineValues;
using presettest::sourceValues;

// Where a scenario starts. In every start but the first the folder holds "Lead" (the source
// values) and "Other" (the baseline values).
enum class Start
{
    noPresetEmptyFolder, // baseline values, no current preset, nothing in the folder
    noPreset,            // baseline values, no current preset
    leadLoaded,          // "Lead" picked in the dropdown
    leadChanged,         // "Lead" picked, then a control moved
};

// Selects how a row's controls are checked: against the values captured between arrange() and act,
// or against each parameter's own default.
enum class Controls
{
    kept,
    defaults,
};

// Rows are filled in member order, so a new member belongs at the end with a default, or each row
// must change. A row that expects no dialog simply stops after boxText.
struct Scenario
{
    const char* name;
    Start start;
    std::function<void (PresetRig&)> act;

    // What the user sees afterwards.
    Names files;
    // Empty when no preset is current.
    const char* presetName;
    // The manager's flag, not the star in the box: without a current preset the flag can be true
    // while the box is empty.
    bool dirty;
    Controls controls;
    const char* boxText;
    const char* dialogTitle = nullptr; // no dialog shown
    // Compared only when dialogTitle is set.
    juce::String dialogMessage = {};
    const char* nameField = nullptr; // the dialog shows no name field
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, so
// the caller has to test for a fatal failure before it goes on.
void arrange (PresetRig& rig, Start start)
{
    if (start != Start::noPresetEmptyFolder)
    {
        rig.writePreset ("Lead", sourceValues);
        rig.writePreset ("Other", baselineValues);
    }
    // The same known values for each start, so a row can tell the controls from the contents of
    // "Lead". Picking "Lead" below then replaces them with the source values.
    presettest::setAll (rig.processor, baselineValues);
    rig.openEditor();

    if (start == Start::leadLoaded || start == Start::leadChanged)
    {
        ASSERT_TRUE (rig.pick ("Lead"));
    }
    if (start == Start::leadChanged)
    {
        // 2.5 differs from both stored values of mudDb, -4.4 in "Lead" and 7.7 in "Other", so a
        // later read of the file shows which state was written.
        testutil::setPlain (rig.processor, Param::mudDb, 2.5f);
        // The box takes up the changed mark on a refresh tick, not at the moment the parameter
        // moves.
        rig.tick();
        ASSERT_EQ (rig.bar().presetBox.getText(), juce::String ("Lead *"));
    }
}

// The values in the "Lead" file, as a fresh processor loads them.
float storedInLead (PresetRig& r, const char* id)
{
    // A second processor does the reading, so the rig's controls and current preset stay as the
    // scenario left them. A failed load is recorded with EXPECT, as ASSERT cannot be used in a
    // function that returns a value.
    VelmoraProcessor reader;
    EXPECT_TRUE (reader.getPresetManager().loadPresetFile (r.folder.getChildFile ("Lead.velmora")));
    return testutil::plainValue (reader, id);
}

// Compared element by element with the folder's contents, so the order counts here and in the
// rows: names run alphabetically. It must stay above the table, which copies it during static
// initialization.
const Names leadAndOther { "Lead.velmora", "Other.velmora" };

const std::vector<Scenario> scenarios {
    // Save
    { "Save without a current preset asks for a name", Start::noPreset,
      [] (PresetRig& r) { EXPECT_TRUE (r.press (r.bar().saveButton)); }, leadAndOther, "", true, Controls::kept, "",
      "Save preset", presettext::savePrompt, "" },
    { "Save prompt refuses an empty name", Start::noPreset,
      [] (PresetRig& r)
      {
          // The first press opens the prompt with an empty field, and OK on that field turns the
          // prompt into the refusal. The field stays visible and empty, which is why the row ends
          // in "" and not in a null pointer.
          EXPECT_TRUE (r.press (r.bar().saveButton));
          EXPECT_TRUE (r.press (r.dialog().okButton));
      },
      leadAndOther, "", true, Controls::kept, "", "Preset", presettext::saveNameRefused, "" },
    { "Save prompt saves under the trimmed name", Start::noPreset,
      [] (PresetRig& r)
      {
          EXPECT_TRUE (r.press (r.bar().saveButton));
          // The outer spaces go, the inner one stays. The dot is part of the name: the extension
          // is appended to "Clean 1.2", giving "Clean 1.2.velmora", and does not replace ".2".
          EXPECT_TRUE (r.type ("  Clean 1.2 "));
          EXPECT_TRUE (r.press (r.dialog().okButton));
      },
      { "Clean 1.2.velmora", "Lead.velmora", "Other.velmora" }, "Clean 1.2", false, Controls::kept, "Clean 1.2" },
    { "Save of a name that cannot be a file name asks for one", Start::noPreset,
      [] (PresetRig& r)
      {
          // Set directly on the manager, since the prompt would refuse such a name. The tick
          // brings it into the box, and Save must then ask for another name instead of building a
          // path from this one.
          r.processor.getPresetManager().setPresetName ("../../Escape");
          r.tick();
          EXPECT_TRUE (r.press (r.bar().saveButton));
      },
      leadAndOther, "../../Escape", false, Controls::kept, "../../Escape (not in preset folder)", "Save preset",
      presettext::savePrompt, "../../Escape" },
    { "Save after a change asks before overwriting", Start::leadChanged,
      [] (PresetRig& r) { EXPECT_TRUE (r.press (r.bar().saveButton)); }, leadAndOther, "Lead", true, Controls::kept,
      "Lead *", "Overwrite preset?", "Replace the saved settings in \"Lead\"?" },
    { "Overwrite OK rewrites the file and clears the mark", Start::leadChanged,
      [] (PresetRig& r)
      {
          // Save opens the question and OK answers it. Only then may the file change from the
          // source value -4.4 to the moved control's 2.5.
          EXPECT_TRUE (r.press (r.bar().saveButton));
          EXPECT_TRUE (r.press (r.dialog().okButton));
          EXPECT_NEAR (storedInLead (r, "mudDb"), 2.5f, 1e-4f);
      },
      leadAndOther, "Lead", false, Controls::kept, "Lead" },
    { "Overwrite Cancel keeps the file and the mark", Start::leadChanged,
      [] (PresetRig& r)
      {
          EXPECT_TRUE (r.press (r.bar().saveButton));
          EXPECT_TRUE (r.press (r.dialog().cancelButton));
          // Still the source value: the moved control's 2.5 never reached the file.
          EXPECT_NEAR (storedInLead (r, "mudDb"), -4.4f, 1e-4f);
      },
      leadAndOther, "Lead", true, Controls::kept, "Lead *" },
    { "Save As under another letter case overwrites the existing file in its own case", Start::noPreset,
      [] (PresetRig& r)
      {
          // The first OK confirms the name, the second the overwrite. "LEAD" is matched to the
          // existing "Lead", whose spelling is used in the question, the file and the current
          // name, so no second file appears. No preset was picked, so the controls hold the
          // baseline and the file ends with 7.7.
          EXPECT_TRUE (r.press (r.bar().saveAsButton));
          EXPECT_EQ (r.dialog().dialogTitle.getText(), juce::String ("Save preset as"));
          EXPECT_TRUE (r.type ("LEAD"));
          EXPECT_TRUE (r.press (r.dialog().okButton));
          EXPECT_EQ (r.dialog().dialogMessage.getText(), juce::String ("Replace the saved settings in \"Lead\"?"));
          EXPECT_TRUE (r.press (r.dialog().okButton));
          EXPECT_NEAR (storedInLead (r, "mudDb"), 7.7f, 1e-4f);
      },
      leadAndOther, "Lead", false, Controls::kept, "Lead" },

    // Rename
    { "Rename to a name another preset uses is refused", Start::leadLoaded,
      [] (PresetRig& r)
      {
          EXPECT_TRUE (r.press (r.bar().renameButton));
          // The comparison ignores letter case: "other" collides with "Other.velmora". The refused
          // text stays in the field as typed.
          EXPECT_TRUE (r.type ("other"));
          EXPECT_TRUE (r.press (r.dialog().okButton));
      },
      leadAndOther, "Lead", false, Controls::kept, "Lead", "Preset", presettext::nameInUse, "other" },
    { "Rename to the same name in another letter case is refused", Start::leadLoaded,
      [] (PresetRig& r)
      {
          EXPECT_TRUE (r.press (r.bar().renameButton));
          EXPECT_EQ (r.dialog().dialogMessage.getText(), presettext::renamePrompt);
          // The preset's own file counts as a collision too when only the letter case differs. An
          // unchanged spelling takes another path, see the row on renaming to the same name.
          EXPECT_TRUE (r.type ("LEAD"));
          EXPECT_TRUE (r.press (r.dialog().okButton));
      },
      leadAndOther, "Lead", false, Controls::kept, "Lead", "Preset", presettext::nameInUse, "LEAD" },
    { "Rename to a name that cannot be a file name is refused", Start::leadLoaded,
      [] (PresetRig& r)
      {
          EXPECT_TRUE (r.press (r.bar().renameButton));
          // The colon makes this unusable as a file name. Rename has its own refusal message,
          // different from the one for saving.
          EXPECT_TRUE (r.type ("Lead: v2"));
          EXPECT_TRUE (r.press (r.dialog().okButton));
      },
      leadAndOther, "Lead", false, Controls::kept, "Lead", "Preset", presettext::renameNameRefused, "Lead: v2" },
    { "Rename to the same name does nothing", Start::leadChanged,
      [] (PresetRig& r)
      {
          // The field already holds the current name, so OK without typing submits "Lead"
          // unchanged. That closes the dialog without a collision message and leaves the changed
          // mark in place.
          EXPECT_TRUE (r.press (r.bar().renameButton));
          EXPECT_EQ (r.dialog().nameEditor.getText(), juce::String ("Lead"));
          EXPECT_TRUE (r.press (r.dialog().okButton));
      },
      leadAndOther, "Lead", true, Controls::kept, "Lead *" },
    { "Rename moves the file and keeps the settings stored in it", Start::leadLoaded,
      [] (PresetRig& r)
      {
          EXPECT_TRUE (r.press (r.bar().renameButton));
          EXPECT_TRUE (r.type (" Bright "));
          EXPECT_TRUE (r.press (r.dialog().okButton));
          // Loading the renamed file in a separate processor shows that its contents are still the
          // source values. The name is trimmed here as it is when saving.
          VelmoraProcessor reader;
          EXPECT_TRUE (reader.getPresetManager().loadPresetFile (r.folder.getChildFile ("Bright.velmora")));
          presettest::expectValues (reader, sourceValues);
      },
      { "Bright.velmora", "Other.velmora" }, "Bright", false, Controls::kept, "Bright" },
    { "Rename of a changed preset keeps the mark", Start::leadChanged,
      [] (PresetRig& r)
      {
          // Rename does not save: the moved control is still unsaved afterwards, so the star
          // follows the new name.
          EXPECT_TRUE (r.press (r.bar().renameButton));
          EXPECT_TRUE (r.type ("Bright"));
          EXPECT_TRUE (r.press (r.dialog().okButton));
      },
      { "Bright.velmora", "Other.velmora" }, "Bright", true, Controls::kept, "Bright *" },

    // Delete
    { "Delete asks first", Start::leadChanged, [] (PresetRig& r) { EXPECT_TRUE (r.press (r.bar().deleteButton)); },
      leadAndOther, "Lead", true, Controls::kept, "Lead *", "Delete preset?",
      "Permanently delete \"Lead\"? Your current controls will be kept." },
    { "Delete removes the file and keeps the controls", Start::leadChanged,
      [] (PresetRig& r)
      {
          // The preset was changed when it was deleted, yet afterwards there is no current name
          // and no dirty flag, while the moved control keeps its value.
          EXPECT_TRUE (r.press (r.bar().deleteButton));
          EXPECT_TRUE (r.press (r.dialog().okButton));
      },
      { "Other.velmora" }, "", false, Controls::kept, "" },
    { "Delete Cancel keeps everything", Start::leadLoaded,
      [] (PresetRig& r)
      {
          EXPECT_TRUE (r.press (r.bar().deleteButton));
          EXPECT_TRUE (r.press (r.dialog().cancelButton));
      },
      leadAndOther, "Lead", false, Controls::kept, "Lead" },
    { "Rename and Delete do nothing without a listed current preset", Start::noPreset,
      [] (PresetRig& r)
      {
          r.processor.getPresetManager().setPresetName ("Gone");
          // Enough refreshes for the strip to look at its folder and find no file for "Gone". It
          // then disables both buttons, and press() reports false for them.
          r.tick (60);
          EXPECT_FALSE (r.press (r.bar().renameButton));
          EXPECT_FALSE (r.press (r.bar().deleteButton));
          // Calling the handlers directly bypasses the disabled state, so they have to check for a
          // listed file themselves. The row expects no dialog and an unchanged folder.
          r.bar().renameButton.onClick(); // as if the disabled buttons were reached all the same
          r.bar().deleteButton.onClick();
      },
      leadAndOther, "Gone", false, Controls::kept, "Gone (not in preset folder)" },

    // Reset and load
    { "Reset restores the defaults without asking", Start::leadChanged,
      [] (PresetRig& r) { EXPECT_TRUE (r.press (r.bar().resetButton)); }, leadAndOther, "", false, Controls::defaults,
      "" },
    { "Picking an invalid file reports it and changes nothing", Start::leadChanged,
      [] (PresetRig& r)
      {
          // A valid preset with one attribute spoiled, so the load has to fail on a single value
          // and still leave the other controls untouched. The ticks let the dropdown list the new
          // file; the pick itself succeeds and the failure shows as a message.
          auto root = presettest::sourceStateXml ("Broken");
          presettest::paramChild (*root, "mudHz")->setAttribute ("value", "not a number");
          EXPECT_TRUE (root->writeTo (r.folder.getChildFile ("Broken.velmora")));
          r.tick (60);
          EXPECT_TRUE (r.pick ("Broken"));
      },
      { "Broken.velmora", "Lead.velmora", "Other.velmora" }, "Lead", true, Controls::kept, "Lead *", "Preset",
      presettext::loadFailed },
};
} // namespace

// A new rig for each row keeps files, current preset and dialog from leaking into the next one.
TEST (PresetCommands, EveryPathOfTheStripButtonsAndTheDropdown)
{
    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.name);
        PresetRig rig;
        arrange (rig, s.start);
        // arrange() can only return from itself on a failure, so the test is stopped here rather
        // than run on a half-made start.
        if (testing::Test::HasFatalFailure())
            return;

        // Taken after arrange(), so picking "Lead" and moving its control belong to the state that
        // has to be kept.
        const auto controlsBefore = rig.controls();
        s.act (rig);

        EXPECT_EQ (rig.folderContents(), s.files);
        EXPECT_EQ (rig.processor.getPresetManager().getPresetName(), juce::String (s.presetName));
        EXPECT_EQ (rig.processor.getPresetManager().isPresetDirty(), s.dirty);
        EXPECT_EQ (rig.bar().presetBox.getText(), juce::String (s.boxText));

        if (s.controls == Controls::kept)
        {
            // Exact equality: an action that keeps the controls must not even write back a rounded
            // value.
            EXPECT_EQ (rig.controls(), controlsBefore);
        }
        else
        {
            for (auto* p : rig.processor.getParameters())
                EXPECT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (32);
        }

        // Checked in both directions, so a dialog that appears unexpectedly fails a row just as a
        // missing one does.
        EXPECT_EQ (rig.dialogShown(), s.dialogTitle != nullptr);
        if (s.dialogTitle != nullptr)
        {
            EXPECT_EQ (rig.dialog().dialogTitle.getText(), juce::String (s.dialogTitle));
            EXPECT_EQ (rig.dialog().dialogMessage.getText(), s.dialogMessage);
            EXPECT_EQ (rig.dialog().nameEditor.isVisible(), s.nameField != nullptr);
            if (s.nameField != nullptr)
            {
                // A refused name stays in the field, and the dialog can still be answered.
                EXPECT_EQ (rig.dialog().nameEditor.getText(), juce::String (s.nameField));
                EXPECT_TRUE (rig.reachable (rig.dialog().okButton));
                EXPECT_TRUE (rig.reachable (rig.dialog().cancelButton));
            }
        }
    }
}

// Saves directly because the name is usable and no file has it, so there is nothing to ask. The
// new path is set before the editor opens, and none of its three levels exists at that point.
TEST_F (PresetStripTest, SaveCreatesAMissingFolderWithItsParentsWithoutAsking)
{
    rig.folder.deleteRecursively();
    rig.folder = rig.scratch.file ("a/b/Presets");
    rig.openEditor();
    rig.processor.getPresetManager().setPresetName ("Fresh");
    testutil::setPlain (rig.processor, Param::output, -3.0f);

    ASSERT_TRUE (rig.press (rig.bar().saveButton));
    EXPECT_FALSE (rig.dialogShown());
    EXPECT_EQ (rig.folderContents(), (std::vector<juce::String> { "Fresh.velmora" }));
    EXPECT_FALSE (rig.processor.getPresetManager().isPresetDirty());
    EXPECT_EQ (rig.bar().presetBox.getText(), juce::String ("Fresh"));
}

// Failures that must not depend on file permissions, which do not stop root.
TEST (PresetCommands, FolderOrFileThatCannotBeWrittenIsReported)
{
    struct Case
    {
        const char* situation;
        // Puts the obstacle in place before the editor opens.
        std::function<void (const juce::File& folder)> block;
        juce::String message;
    };
    // Each obstacle works through the kind of thing at the path, not through its permissions. A
    // plain file where the folder should be stops the folder from being created. A directory named
    // "Fresh.velmora" that holds a file cannot simply be replaced by a preset.
    const std::vector<Case> cases {
        { "the folder's path is taken by a file",
          [] (const juce::File& f)
          {
              f.deleteRecursively();
              f.replaceWithText ("not a folder");
          },
          presettext::folderFailed },
        { "the preset's path is taken by a folder with contents",
          [] (const juce::File& f) { f.getChildFile ("Fresh.velmora").getChildFile ("keep.txt").create(); },
          presettext::saveFailed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.situation);
        PresetRig rig;
        c.block (rig.folder);
        rig.openEditor();
        rig.processor.getPresetManager().setPresetName ("Fresh");
        testutil::setPlain (rig.processor, Param::output, -3.0f);

        ASSERT_TRUE (rig.press (rig.bar().saveButton));
        ASSERT_TRUE (rig.dialogShown());
        EXPECT_EQ (rig.dialog().dialogTitle.getText(), juce::String ("Preset"));
        EXPECT_EQ (rig.dialog().dialogMessage.getText(), c.message);
        // A plain report offers only OK. The failed save keeps the name and the dirty flag, so the
        // user can still save once the obstacle is gone.
        EXPECT_FALSE (rig.dialog().cancelButton.isVisible());
        EXPECT_EQ (rig.processor.getPresetManager().getPresetName(), juce::String ("Fresh"));
        EXPECT_TRUE (rig.processor.getPresetManager().isPresetDirty());

        ASSERT_TRUE (rig.press (rig.dialog().okButton));
        EXPECT_FALSE (rig.dialogShown());
    }
}

TEST_F (PresetStripTest, ReadOnlyFolderReportsTheFailedSave)
{
    ASSERT_TRUE (rig.folder.setReadOnly (true));
    // Tries a real write instead of asking about permissions, as a user such as root can write in
    // spite of them. The folder is made writable again before skipping.
    const bool writable = rig.folder.getChildFile ("probe").create().wasOk();
    if (writable)
    {
        rig.folder.setReadOnly (false);
        GTEST_SKIP() << "permissions do not stop this user from writing";
    }

    rig.openEditor();
    rig.processor.getPresetManager().setPresetName ("Fresh");
    ASSERT_TRUE (rig.press (rig.bar().saveButton));
    EXPECT_EQ (rig.dialog().dialogMessage.getText(), presettext::saveFailed);
    // On POSIX systems files cannot be removed from a folder without write permission, so it is
    // given back before the test ends.
    rig.folder.setReadOnly (false);
}

// Whatever the user types, nothing is written outside the preset folder, and a refused name
// stays in the field to be corrected.
TEST (PresetCommands, NamesNeverReachOutsideThePresetFolder)
{
    // Covers relative and absolute paths, Windows drive and server paths, reserved device names
    // (in any letter case and with an extension), a trailing dot, a blank name and forbidden
    // characters. With 12 names, each typed for Save As and for Rename, this makes 24 runs.
    const char* const refused[] = { "../Escape", "..", "sub/x", "/tmp/x", "C:\\x", "\\\\server\\x", "CON", "com3.old",
                                    "Lead.",     " ",  "a|b",   "what?" };

    for (const bool rename : { false, true })
    {
        for (const auto* typed : refused)
        {
            SCOPED_TRACE (juce::String (rename ? "Rename to " : "Save As ") + "\"" + typed + "\"");
            PresetRig rig;
            rig.writePreset ("Lead");
            rig.openEditor();
            ASSERT_TRUE (rig.pick ("Lead"));

            ASSERT_TRUE (rig.press (rename ? rig.bar().renameButton : rig.bar().saveAsButton));
            ASSERT_TRUE (rig.type (typed));
            ASSERT_TRUE (rig.press (rig.dialog().okButton));

            EXPECT_EQ (rig.dialog().dialogTitle.getText(), juce::String ("Preset"));
            EXPECT_EQ (rig.dialog().dialogMessage.getText(), rename ? presettext::renameNameRefused : presettext::saveNameRefused);
            EXPECT_EQ (rig.dialog().nameEditor.getText(), juce::String (typed));
            // The search is recursive and counts folders too: the preset folder and "Lead.velmora"
            // make 2. A file or folder created beside the preset folder, as "../Escape" would do,
            // raises the count.
            EXPECT_EQ (rig.scratch.folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 2);
            EXPECT_EQ (rig.folderContents(), (std::vector<juce::String> { "Lead.velmora" }));
        }
    }

    // Names that only look like paths stay inside the folder.
    for (const auto* odd : { "~", "~root", ".hidden", "..x", "%TEMP%", "$HOME" })
    {
        // The text is taken literally, with no expansion of a home folder or an environment
        // variable: "$HOME" becomes "$HOME.velmora". "..x" merely begins with two dots and is an
        // ordinary name.
        SCOPED_TRACE (odd);
        PresetRig rig;
        rig.openEditor();
        ASSERT_TRUE (rig.press (rig.bar().saveAsButton));
        ASSERT_TRUE (rig.type (odd));
        ASSERT_TRUE (rig.press (rig.dialog().okButton));
        EXPECT_FALSE (rig.dialogShown());
        EXPECT_EQ (rig.folderContents(), (std::vector<juce::String> { juce::String (odd) + ".velmora" }));
    }
}

TEST_F (PresetStripTest, RefusedNameCanBeCorrectedInPlace)
{
    rig.writePreset ("Lead");
    rig.openEditor();
    ASSERT_TRUE (rig.pick ("Lead"));

    ASSERT_TRUE (rig.press (rig.bar().saveAsButton));
    ASSERT_TRUE (rig.type ("Verse/Chorus"));
    ASSERT_TRUE (rig.press (rig.dialog().okButton));
    ASSERT_EQ (rig.dialog().nameEditor.getText(), juce::String ("Verse/Chorus"));

    // Fix the one character and confirm again.
    rig.dialog().nameEditor.setHighlightedRegion ({ 5, 6 });
    // Replaces the highlighted character. The range 5 to 6 excludes its end and so covers only the
    // slash, since "Verse" takes positions 0 to 4.
    ASSERT_TRUE (rig.type ("-"));
    ASSERT_TRUE (rig.press (rig.dialog().okButton));
    EXPECT_FALSE (rig.dialogShown());
    EXPECT_EQ (rig.processor.getPresetManager().getPresetName(), juce::String ("Verse-Chorus"));
    EXPECT_TRUE (rig.folder.getChildFile ("Verse-Chorus.velmora").existsAsFile());

    // The same for a rename that collides, then is answered with a free name.
    ASSERT_TRUE (rig.press (rig.bar().renameButton));
    ASSERT_TRUE (rig.type ("Lead"));
    ASSERT_TRUE (rig.press (rig.dialog().okButton));
    ASSERT_EQ (rig.dialog().dialogMessage.getText(), presettext::nameInUse);
    ASSERT_EQ (rig.dialog().nameEditor.getText(), juce::String ("Lead"));
    // The caret has to be at the end so that " 2" is added to the refused "Lead" instead of
    // replacing a selection or landing inside it.
    rig.dialog().nameEditor.moveCaretToEnd();
    ASSERT_TRUE (rig.type (" 2"));
    ASSERT_TRUE (rig.press (rig.dialog().okButton));
    EXPECT_FALSE (rig.dialogShown());
    // "Lead 2" comes first because a space sorts before the dot of "Lead.velmora".
    // "Verse-Chorus.velmora" is missing from the list because the rename moved it.
    EXPECT_EQ (rig.folderContents(), (std::vector<juce::String> { "Lead 2.velmora", "Lead.velmora" }));
    EXPECT_EQ (rig.processor.getPresetManager().getPresetName(), juce::String ("Lead 2"));
}
