/*
 * Checks the strip's dialog as the user meets it: which parts each kind shows, how the rest of the
 * window is blocked meanwhile, how the keyboard answers it, and how the name field limits and
 * places its text. The dialog is opened through the strip's own buttons or a failing pick, so the
 * path from the strip to the dialog is tested along with it. One name field serves the successive
 * prompts, so its handlers also have to cope with a dialog that has moved on to a question.
 */
#include "PresetStripFixture.h"

namespace
{
struct DialogCase
{
    const char* kind;
    // Runs with "Lead" as the current preset, which Delete needs and the name prompt suggests.
    std::function<void (PresetRig&)> open;
    const char* title;
    juce::String message;
    bool nameField;
    bool cancel;
};
} // namespace

TEST (PresetDialog, ShowsTheButtonsAndFieldItsKindNeeds)
{
    const std::vector<DialogCase> cases {
        { "message", [] (PresetRig& r) { EXPECT_TRUE (r.pick ("Broken")); }, "Preset", presettext::loadFailed, false,
          false },
        { "question", [] (PresetRig& r) { EXPECT_TRUE (r.press (r.bar().deleteButton)); }, "Delete preset?",
          "Permanently delete \"Lead\"? Your current controls will be kept.", false, true },
        { "name prompt", [] (PresetRig& r) { EXPECT_TRUE (r.press (r.bar().saveAsButton)); }, "Save preset as",
          presettext::savePrompt, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        PresetRig rig;
        rig.writePreset ("Lead");
        // Well-formed XML that is still refused as a preset, so picking it brings up the load
        // failure message.
        rig.folder.getChildFile ("Broken.velmora").replaceWithText ("<VelmoraState schemaVersion=\"3\"/>");
        rig.openEditor();
        ASSERT_TRUE (rig.pick ("Lead"));

        c.open (rig);
        ASSERT_TRUE (rig.dialogShown());
        EXPECT_EQ (rig.dialog().dialogTitle.getText(), juce::String (c.title));
        EXPECT_EQ (rig.dialog().dialogMessage.getText(), c.message);
        EXPECT_TRUE (rig.dialog().okButton.isVisible());
        EXPECT_EQ (rig.dialog().cancelButton.isVisible(), c.cancel);
        EXPECT_EQ (rig.dialog().nameEditor.isVisible(), c.nameField);
        if (c.nameField)
        {
            // The prompt suggests the current name, selected so that typing replaces it.
            EXPECT_EQ (rig.dialog().nameEditor.getText(), juce::String ("Lead"));
            // The range excludes its end, so 0 to 4 selects all four letters of "Lead".
            EXPECT_EQ (rig.dialog().nameEditor.getHighlightedRegion(), juce::Range<int> (0, 4));
            EXPECT_TRUE (rig.reachable (rig.dialog().nameEditor));
        }
        EXPECT_TRUE (rig.reachable (rig.dialog().okButton));
    }
}

// Two lambdas hold the expectations for the blocked and the released window, and the test applies
// them around a cancelled rename and a confirmed delete.
TEST_F (PresetStripTest, EverythingElseIsDimmedAndIgnoresTheMouseWhileTheDialogIsShown)
{
    rig.writePreset ("Lead");
    auto& editor = rig.openEditor();
    // Opened so that the tuner's controls can be tested behind the dialog as well.
    editor.setTunerOpen (true);
    ASSERT_TRUE (rig.pick ("Lead"));

    auto& dialog = rig.dialog();
    std::vector<juce::Component*> others; // every control of the window outside the dialog
    for (auto* c : controlsOf (editor))
        if (! dialog.isParentOf (c))
            others.push_back (c);
    // Nine knobs and nine captions make 18, plus 16, 1 and 1 gives 36. The exact count makes the
    // test fail when a control is added or lost, so the list cannot shrink unnoticed.
    ASSERT_EQ (others.size(), 36u); // nine knobs with captions, sixteen buttons and switches, the box, the tooltips

    // Recorded before any dialog opens, as some controls may be disabled already and must come
    // back that way.
    std::map<juce::Component*, bool> enabledBefore;
    for (auto* c : others)
        enabledBefore[c] = c->isEnabled();

    const auto expectDimmed = [&]
    {
        ASSERT_TRUE (rig.dialogShown());
        for (auto* c : others)
        {
            EXPECT_FALSE (c->isEnabled()) << c->getName();
            // 0.25 of 255 is 63.75, so the stored value is 63 or 64. Both lie within one step of
            // 0.25.
            EXPECT_NEAR (c->getAlpha(), 0.25f, 1.0f / 255.0f) << c->getName(); // stored in 8 bits
        }
        for (auto* child : dialog.getChildren())
        {
            EXPECT_TRUE (child->isEnabled());
            EXPECT_EQ (child->getAlpha(), 1.0f);
        }
        // A component's transparency also applies to its children, so the dialog itself has to be
        // opaque as well as the parts in it.
        EXPECT_EQ (dialog.getAlpha(), 1.0f);

        EXPECT_FALSE (rig.press (rig.bar().saveButton));
        EXPECT_FALSE (rig.press (editor.getTunerPanel().strobeButton));
        EXPECT_FALSE (rig.press (editor.getTunerPanel().tunerCloseButton));
        EXPECT_FALSE (rig.reachable (rig.bar().presetBox));
        EXPECT_FALSE (rig.reachable (editor.getKnob (velmora::controls::reference).slider));
        EXPECT_FALSE (rig.reachable (editor.getKnob (velmora::controls::inputTrim).slider));
    };
    const auto expectRestored = [&] (bool currentFileListed)
    {
        ASSERT_FALSE (rig.dialogShown());
        for (auto* c : others)
        {
            // These two depend on whether the current preset has a file, so their earlier state is
            // no guide once that file is deleted.
            const bool followsCurrentFile = c == &rig.bar().renameButton || c == &rig.bar().deleteButton;
            EXPECT_EQ (c->isEnabled(), followsCurrentFile ? currentFileListed : enabledBefore[c]) << c->getName();
            EXPECT_EQ (c->getAlpha(), 1.0f) << c->getName();
        }
    };

    ASSERT_TRUE (rig.press (rig.bar().renameButton));
    expectDimmed();
    rig.tick (60); // the refresh goes on behind the dialog and enables nothing
    expectDimmed();
    ASSERT_TRUE (rig.press (rig.dialog().cancelButton));
    expectRestored (true);

    // After OK, Rename and Delete follow the current file, which is gone.
    ASSERT_TRUE (rig.press (rig.bar().deleteButton));
    expectDimmed();
    ASSERT_TRUE (rig.press (rig.dialog().okButton));
    expectRestored (false);
    EXPECT_TRUE (rig.press (rig.bar().saveButton)); // the strip answers again
}

TEST_F (PresetStripTest, ReturnInTheNameFieldIsOkAndEscapeIsCancel)
{
    rig.openEditor();
    auto& field = rig.dialog().nameEditor;
    EXPECT_FALSE (field.isMultiLine()); // Return is reported, not typed

    // The framework delivers both keys through the message queue to these handlers.
    ASSERT_TRUE (rig.press (rig.bar().saveAsButton));
    ASSERT_TRUE (rig.type ("Keys"));
    // Called directly, so the test needs no running message loop.
    field.onReturnKey();
    EXPECT_FALSE (rig.dialogShown());
    EXPECT_EQ (rig.folderContents(), (std::vector<juce::String> { "Keys.velmora" }));

    ASSERT_TRUE (rig.press (rig.bar().saveAsButton));
    ASSERT_TRUE (rig.type ("Other"));
    field.onEscapeKey();
    EXPECT_FALSE (rig.dialogShown());
    EXPECT_EQ (rig.folderContents(), (std::vector<juce::String> { "Keys.velmora" }));

    // A second Return that arrives after the prompt has made way for a question leaves the
    // question unanswered.
    const auto keys = rig.folder.getChildFile ("Keys.velmora");
    const auto before = keys.loadFileAsString();
    // Makes the controls differ from the saved file, so an unwanted overwrite would show in the
    // text comparison at the end.
    testutil::setPlain (rig.processor, Param::input, 4.0f);
    ASSERT_TRUE (rig.press (rig.bar().saveAsButton));
    ASSERT_TRUE (rig.type ("Keys"));
    field.onReturnKey();
    ASSERT_EQ (rig.dialog().dialogTitle.getText(), juce::String ("Overwrite preset?"));
    // The name field is no longer part of the dialog, so neither key may answer the question. If
    // Return did, the file would be overwritten without the user having read it.
    field.onReturnKey();
    field.onEscapeKey();
    EXPECT_TRUE (rig.dialogShown());
    EXPECT_EQ (rig.dialog().dialogTitle.getText(), juce::String ("Overwrite preset?"));
    EXPECT_EQ (keys.loadFileAsString(), before);
}

TEST_F (PresetStripTest, NameFieldTakesAtMostEightyCharacters)
{
    rig.openEditor();
    ASSERT_TRUE (rig.press (rig.bar().saveAsButton));

    // Characters, not bytes: each of these takes two bytes in UTF-8.
    const auto typed = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100);
    ASSERT_TRUE (rig.type (typed));
    // 80 of the 100 characters remain, which is 160 bytes. A limit counted in bytes would have cut
    // the name to 40.
    EXPECT_EQ (rig.dialog().nameEditor.getText(), typed.substring (0, 80));

    ASSERT_TRUE (rig.press (rig.dialog().okButton));
    EXPECT_EQ (rig.processor.getPresetManager().getPresetName(), typed.substring (0, 80));
    EXPECT_TRUE (rig.folder.getChildFile (typed.substring (0, 80) + ".velmora").existsAsFile());
}

TEST_F (PresetStripTest, TheTypedNameSitsInTheMiddleOfItsField)
{
    rig.writePreset ("Lead");
    auto& editor = rig.openEditor();
    ASSERT_TRUE (rig.pick ("Lead"));
    ASSERT_TRUE (rig.press (rig.bar().saveAsButton));
    auto& field = rig.dialog().nameEditor;
    field.setHighlightedRegion ({}); // the selection's tint would count as text

    const auto image = snapshot (editor);
    // Leaves out 6 columns at each side and 3 rows at top and bottom, so that the field's outline
    // is not taken for text.
    const auto area = boundsIn (editor, field).reduced (6, 3);
    int top = -1, bottom = -1;
    // Looks at one row of pixels at a time. The first row with a bright pixel sets top, and each
    // later one moves bottom down.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (pixels::count (image, area.withY (y).withHeight (1), [] (juce::Colour c) { return pixels::maxChannel (c) > 160; }) > 0)
        {
            if (top < 0)
                top = y;
            bottom = y;
        }
    // If no row was bright enough, top is still -1 and the distances would mean nothing.
    ASSERT_GE (top, 0);
    const int above = top - boundsIn (editor, field).getY();
    // getBottom() lies one past the last row, hence the -1. For a field from 100 to 130 with text
    // in rows 110 to 118, there are 10 rows above and 11 below.
    const int below = boundsIn (editor, field).getBottom() - 1 - bottom;
    EXPECT_NEAR (above, below, 4) << "text rows " << top << " to " << bottom;
}
