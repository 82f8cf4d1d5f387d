#include "PresetStripFixture.h"

namespace
{
struct DialogCase
{
    const char* kind;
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
        { "question", [] (PresetRig& r) { EXPECT_TRUE (r.press (r.editor->deleteButton)); }, "Delete preset?",
          "Permanently delete \"Lead\"? Your current controls will be kept.", false, true },
        { "name prompt", [] (PresetRig& r) { EXPECT_TRUE (r.press (r.editor->saveAsButton)); }, "Save preset as",
          presettext::savePrompt, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        PresetRig rig;
        rig.writePreset ("Lead");
        rig.folder.getChildFile ("Broken.velmora").replaceWithText ("<VelmoraState schemaVersion=\"3\"/>");
        auto& editor = rig.openEditor();
        ASSERT_TRUE (rig.pick ("Lead"));

        c.open (rig);
        ASSERT_TRUE (rig.dialogShown());
        EXPECT_EQ (editor.dialogTitle.getText(), juce::String (c.title));
        EXPECT_EQ (editor.dialogMessage.getText(), c.message);
        EXPECT_TRUE (editor.okButton.isVisible());
        EXPECT_EQ (editor.cancelButton.isVisible(), c.cancel);
        EXPECT_EQ (editor.nameEditor.isVisible(), c.nameField);
        if (c.nameField)
        {
            // The prompt suggests the current name, selected so that typing replaces it.
            EXPECT_EQ (editor.nameEditor.getText(), juce::String ("Lead"));
            EXPECT_EQ (editor.nameEditor.getHighlightedRegion(), juce::Range<int> (0, 4));
            EXPECT_TRUE (rig.reachable (editor.nameEditor));
        }
        EXPECT_TRUE (rig.reachable (editor.okButton));
    }
}

TEST_F (PresetStripTest, EverythingElseIsDimmedAndIgnoresTheMouseWhileTheDialogIsShown)
{
    rig.writePreset ("Lead");
    auto& editor = rig.openEditor();
    editor.setTunerOpen (true);
    ASSERT_TRUE (rig.pick ("Lead"));

    std::map<juce::Component*, bool> enabledBefore;
    for (auto* child : editor.getChildren())
        enabledBefore[child] = child->isEnabled();

    const auto expectDimmed = [&]
    {
        ASSERT_TRUE (rig.dialogShown());
        for (auto* child : editor.getChildren())
        {
            if (child == &editor.presetPanel)
                continue;
            EXPECT_FALSE (child->isEnabled()) << child->getName();
            EXPECT_NEAR (child->getAlpha(), 0.25f, 1.0f / 255.0f) << child->getName(); // stored in 8 bits
        }
        for (auto* child : editor.presetPanel.getChildren())
        {
            EXPECT_TRUE (child->isEnabled());
            EXPECT_EQ (child->getAlpha(), 1.0f);
        }
        EXPECT_EQ (editor.presetPanel.getAlpha(), 1.0f);

        EXPECT_FALSE (rig.press (editor.saveButton));
        EXPECT_FALSE (rig.press (editor.strobeButton));
        EXPECT_FALSE (rig.press (editor.tunerCloseButton));
        EXPECT_FALSE (rig.reachable (editor.presetBox));
        EXPECT_FALSE (rig.reachable (editor.sliders[velmora::controls::reference]));
        EXPECT_FALSE (rig.reachable (editor.sliders[velmora::controls::inputTrim]));
    };
    const auto expectRestored = [&] (bool currentFileListed)
    {
        ASSERT_FALSE (rig.dialogShown());
        for (auto* child : editor.getChildren())
        {
            if (child == &editor.presetPanel)
                continue;
            const bool followsCurrentFile = child == &editor.renameButton || child == &editor.deleteButton;
            EXPECT_EQ (child->isEnabled(), followsCurrentFile ? currentFileListed : enabledBefore[child]) << child->getName();
            EXPECT_EQ (child->getAlpha(), 1.0f) << child->getName();
        }
    };

    ASSERT_TRUE (rig.press (editor.renameButton));
    expectDimmed();
    rig.tick (60); // the refresh goes on behind the dialog and enables nothing
    expectDimmed();
    ASSERT_TRUE (rig.press (editor.cancelButton));
    expectRestored (true);

    // After OK, Rename and Delete follow the current file, which is gone.
    ASSERT_TRUE (rig.press (editor.deleteButton));
    expectDimmed();
    ASSERT_TRUE (rig.press (editor.okButton));
    expectRestored (false);
    EXPECT_TRUE (rig.press (editor.saveButton)); // the strip answers again
}

TEST_F (PresetStripTest, ReturnInTheNameFieldIsOkAndEscapeIsCancel)
{
    auto& editor = rig.openEditor();
    auto& field = editor.nameEditor;
    EXPECT_FALSE (field.isMultiLine()); // Return is reported, not typed

    // The framework delivers both keys through the message queue to these handlers.
    ASSERT_TRUE (rig.press (editor.saveAsButton));
    ASSERT_TRUE (rig.type ("Keys"));
    field.onReturnKey();
    EXPECT_FALSE (rig.dialogShown());
    EXPECT_EQ (rig.folderContents(), (std::vector<juce::String> { "Keys.velmora" }));

    ASSERT_TRUE (rig.press (editor.saveAsButton));
    ASSERT_TRUE (rig.type ("Other"));
    field.onEscapeKey();
    EXPECT_FALSE (rig.dialogShown());
    EXPECT_EQ (rig.folderContents(), (std::vector<juce::String> { "Keys.velmora" }));

    // A second Return that arrives after the prompt has made way for a question leaves the
    // question unanswered.
    const auto keys = rig.folder.getChildFile ("Keys.velmora");
    const auto before = keys.loadFileAsString();
    testutil::setPlain (rig.processor, Param::input, 4.0f);
    ASSERT_TRUE (rig.press (editor.saveAsButton));
    ASSERT_TRUE (rig.type ("Keys"));
    field.onReturnKey();
    ASSERT_EQ (editor.dialogTitle.getText(), juce::String ("Overwrite preset?"));
    field.onReturnKey();
    field.onEscapeKey();
    EXPECT_TRUE (rig.dialogShown());
    EXPECT_EQ (editor.dialogTitle.getText(), juce::String ("Overwrite preset?"));
    EXPECT_EQ (keys.loadFileAsString(), before);
}

TEST_F (PresetStripTest, NameFieldTakesAtMostEightyCharacters)
{
    auto& editor = rig.openEditor();
    ASSERT_TRUE (rig.press (editor.saveAsButton));

    // Characters, not bytes: each of these takes two bytes in UTF-8.
    const auto typed = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100);
    ASSERT_TRUE (rig.type (typed));
    EXPECT_EQ (editor.nameEditor.getText(), typed.substring (0, 80));

    ASSERT_TRUE (rig.press (editor.okButton));
    EXPECT_EQ (rig.processor.getPresetName(), typed.substring (0, 80));
    EXPECT_TRUE (rig.folder.getChildFile (typed.substring (0, 80) + ".velmora").existsAsFile());
}
